// SPDX-License-Identifier: GPL-3.0-or-later
// The playback settings dialog over the real window: its controls as kept, the SoundFont
// tried before it is taken, OK and Cancel, the settings file written and read at start,
// the environment over a kept setting, and the volume reaching a sounding synthesizer.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <random>

#include "app/qt/SoundSettingsDlg.h"
#include "app/settings/SoundSettingsFile.h"
#include "harness/DialogHarness.h"
#include "platform/FluidSynthOutput.h"
#include "support/FakeSequencerPorts.h"
#include "support/PlaybackSupport.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

const std::vector<SequencerPort> twoPorts = {{14, 0, "Midi Through", "Midi Through Port-0"},
                                             {20, 1, "USB MIDI", "Port 2"}};

// The settings dialog over the window, as its menu item makes it, on a listing the test chooses.
class SettingsDialog {
public:
    SettingsDialog(DialogHarness& window, SequencerPorts& ports)
        : dialog_(&window.Dialog(), ports, [&window](const std::string& text) { window.Dialog().Port().ShowMessage(text); })
    {
        dialog_.show();
    }

    CSoundSettingsDlg& Dialog() { return dialog_; }
    QComboBox* Output() { return Named<QComboBox>("output"); }
    QLineEdit* SoundFont() { return Named<QLineEdit>("soundFont"); }
    QComboBox* AudioDriver() { return Named<QComboBox>("audioDriver"); }
    QSlider* Volume() { return Named<QSlider>("volume"); }
    QLabel* VolumeText() { return Named<QLabel>("volumeText"); }
    QLabel* PortNote() { return Named<QLabel>("portNote"); }
    QLabel* EnvironmentNote() { return Named<QLabel>("environmentNote"); }

    QPushButton* Button(const char* text)
    {
        for (QPushButton* button : dialog_.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8(text))
                return button;
        return nullptr;
    }

    void Click(const char* text) { QTest::mouseClick(Button(text), Qt::LeftButton); }

    QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // Clicks 参照… and picks path in the file chooser it opens.
    void Browse(const QString& path)
    {
        bool chooserSeen = false;
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            chooserSeen = true;
            chooser->selectFile(path);
            static_cast<QDialog*>(chooser)->accept();   // QFileDialog::accept, protected there
        });
        Click("参照…");
        QVERIFY(chooserSeen);
    }

private:
    template <class Widget>
    Widget* Named(const char* name)
    {
        return dialog_.findChild<Widget*>(QString::fromLatin1(name));
    }

    CSoundSettingsDlg dialog_;
};

const SmfBytes oneNote = {
    0x00, 0x90, 0x3C, 0x64,   // delta 0, note-on C4
    0x00, 0xFF, 0x2F, 0x00,   // end of track
};

bool LoggedNoteOn(const QString& log)
{
    const std::vector<std::string> operations = LoggedOperations(log.toStdString());
    return std::find(operations.begin(), operations.end(), "short 90 3c 64") != operations.end();
}

// Plays the first found song until log shows its note, then stops.
bool PlayUntilLogged(DialogHarness& window, const QString& log)
{
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    const bool logged = QTest::qWaitFor([&] { return LoggedNoteOn(log); }, 10000);
    window.Click(IDC_PLAY);
    return logged;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class SoundSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void menuItemOpensTheDialog();
    void controlsShowTheDefaults();
    void okKeepsTheChoicesAndWritesThemToTheFile();
    void cancelChangesNothing();
    void keptSettingsAreReadAtStartAndKeptByOk();
    void aSoundFontThatDoesNotLoadIsRefused();
    void theFileChooserSpeaksJapanese();
    void environmentOutranksAKeptSetting();
    void okSetsTheVolumeOfTheSoundingSynth();
    void anUnwritableFileIsReportedAndTheChoicesHold();
};

void SoundSettingsTest::menuItemOpensTheDialog()
{
    DialogHarness window;
    QMenu* menu = window.RightClickBackground();
    QVERIFY(menu);
    QAction* item = menu->actions().value(0);
    QVERIFY(item);
    QCOMPARE(item->text(), QString::fromUtf8("演奏の設定…"));
    menu->hide();

    QString caption;
    bool modal = false;
    QFont font;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<CSoundSettingsDlg*>(QApplication::activeModalWidget());
        if (!settings)
            return;
        caption = settings->windowTitle();
        modal = settings->isModal();
        font = settings->font();
        settings->reject();
    });
    item->trigger();
    QCOMPARE(caption, QString::fromUtf8("演奏の設定"));
    QVERIFY(modal);
    QCOMPARE(font, window.Dialog().font());
    QVERIFY(window.Dialog().isVisible());
}

void SoundSettingsTest::controlsShowTheDefaults()
{
    DialogHarness window;
    qunsetenv("TUNEHOUND_MIDI_OUT");
    FakeSequencerPorts none(false, {});
    SettingsDialog settings(window, none);

    QCOMPARE(settings.Items(settings.Output()),
             (QStringList{QString::fromUtf8("内蔵シンセサイザー"), QString::fromUtf8("ALSAポートを作成")}));
    QCOMPARE(settings.Output()->currentIndex(), 0);
    QVERIFY(settings.PortNote()->isVisible());
    QCOMPARE(settings.PortNote()->text(), QString::fromUtf8("ALSA シーケンサーがないため、ALSA のポートは一覧にありません。"));
    QCOMPARE(settings.SoundFont()->text(), QString::fromLatin1(DefaultSoundFont));
    QVERIFY(settings.SoundFont()->isReadOnly());
    QCOMPARE(settings.Items(settings.AudioDriver()),
             (QStringList{QString::fromUtf8("自動（pulseaudio、alsa、jack の順）"), QStringLiteral("pulseaudio"),
                          QStringLiteral("alsa"), QStringLiteral("jack")}));
    QCOMPARE(settings.AudioDriver()->currentIndex(), 0);
    QCOMPARE(settings.Volume()->value(), 100);
    QCOMPARE(settings.VolumeText()->text(), QStringLiteral("100%"));
    settings.Volume()->setValue(35);
    QCOMPARE(settings.VolumeText()->text(), QStringLiteral("35%"));
    QVERIFY(!settings.EnvironmentNote()->isVisible());

    QStringList labels;
    for (QLabel* label : settings.Dialog().findChildren<QLabel*>())
        labels << label->text();
    for (const char* label : {"出力", "SoundFont", "オーディオドライバ", "音量"})
        QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
    for (const char* button : {"参照…", "OK", "キャンセル"})
        QVERIFY2(settings.Button(button), button);
    QVERIFY(settings.Button("OK")->isDefault());
    QVERIFY(window.Messages().empty());
}

void SoundSettingsTest::okKeepsTheChoicesAndWritesThemToTheFile()
{
    DialogHarness window;
    FakeSequencerPorts ports(true, twoPorts);
    {
        SettingsDialog settings(window, ports);
        QCOMPARE(settings.Items(settings.Output()),
                 (QStringList{QString::fromUtf8("内蔵シンセサイザー"), QStringLiteral("Midi Through: Midi Through Port-0 (14:0)"),
                              QStringLiteral("USB MIDI: Port 2 (20:1)"), QString::fromUtf8("ALSAポートを作成")}));
        QVERIFY(!settings.PortNote()->isVisible());
        settings.Output()->setCurrentIndex(2);
        settings.AudioDriver()->setCurrentIndex(2);
        settings.Volume()->setValue(50);
        settings.Click("OK");
        QCOMPARE(settings.Dialog().result(), int(QDialog::Accepted));
    }
    const SoundSettings chosen = {"alsa:20:1", DefaultSoundFont, "alsa", 0.125};
    QVERIFY(KeptSoundSettings() == chosen);
    QVERIFY(ReadSoundSettingsFile() == chosen);
    QCOMPARE(FileBytes(window.SettingsFilePath()),
             QByteArray("[sound]\naudioDriver=alsa\ngain=0.125\noutput=alsa:20:1\n"
                        "soundFont=/usr/share/sounds/sf2/default-GM.sf2\n"));

    SettingsDialog again(window, ports);
    QCOMPARE(again.Output()->currentIndex(), 2);
    QCOMPARE(again.AudioDriver()->currentText(), QStringLiteral("alsa"));
    QCOMPARE(again.Volume()->value(), 50);
    QVERIFY(window.Messages().empty());
}

void SoundSettingsTest::cancelChangesNothing()
{
    DialogHarness window;
    FakeSequencerPorts ports(true, twoPorts);
    SettingsDialog settings(window, ports);
    settings.Output()->setCurrentIndex(1);
    settings.AudioDriver()->setCurrentIndex(3);
    settings.Volume()->setValue(200);
    settings.Click("キャンセル");
    QCOMPARE(settings.Dialog().result(), int(QDialog::Rejected));
    QVERIFY(KeptSoundSettings() == SoundSettings());
    QVERIFY(!QFile::exists(window.SettingsFilePath()));
}

// A kept port that is gone is offered marked, so that OK keeps it.
void SoundSettingsTest::keptSettingsAreReadAtStartAndKeptByOk()
{
    DialogHarness window(QByteArray("[sound]\noutput=alsa:24:0\nsoundFont=") + TestSoundFont +
                         "\naudioDriver=jack\ngain=0.5\n");
    const SoundSettings kept = {"alsa:24:0", TestSoundFont, "jack", 0.5};
    QVERIFY(KeptSoundSettings() == kept);

    FakeSequencerPorts ports(true, twoPorts);
    SettingsDialog settings(window, ports);
    QCOMPARE(settings.Output()->currentText(), QString::fromUtf8("alsa:24:0（一覧にありません）"));
    QCOMPARE(settings.SoundFont()->text(), QString::fromLatin1(TestSoundFont));
    QCOMPARE(settings.AudioDriver()->currentText(), QStringLiteral("jack"));
    QCOMPARE(settings.Volume()->value(), 200);
    QCOMPARE(settings.VolumeText()->text(), QStringLiteral("200%"));
    settings.Click("OK");
    QVERIFY(KeptSoundSettings() == kept);
    QVERIFY(ReadSoundSettingsFile() == kept);
}

void SoundSettingsTest::aSoundFontThatDoesNotLoadIsRefused()
{
    DialogHarness window;
    const QString noise = window.Directory() + QStringLiteral("/noise.sf2");
    std::vector<unsigned char> bytes(4096);
    std::mt19937 random(5);
    for (unsigned char& byte : bytes)
        byte = static_cast<unsigned char>(random());
    WriteFileBytes(noise.toStdString(), bytes);

    FakeSequencerPorts none(false, {});
    SettingsDialog settings(window, none);
    settings.Browse(noise);
    QCOMPARE(window.Messages(), std::vector<std::string>{"SoundFont「" + noise.toStdString() +
                                                         "」を読み込めません：SoundFont（SF2、SF3）の形式ではありません。\n"
                                                         "SoundFont は前のままです。"});
    QCOMPARE(settings.SoundFont()->text(), QString::fromLatin1(DefaultSoundFont));

    settings.Browse(QString::fromLatin1(TestSoundFont));
    QCOMPARE(settings.SoundFont()->text(), QString::fromLatin1(TestSoundFont));
    QCOMPARE(window.Messages().size(), size_t(1));
    settings.Click("OK");
    QCOMPARE(Utf8(KeptSoundSettings().soundFont), QString::fromLatin1(TestSoundFont));
}

// The toolkit's own chooser and its warning, with the toolkit's Japanese translations
// loaded at start whatever the desktop's language.
void SoundSettingsTest::theFileChooserSpeaksJapanese()
{
    DialogHarness window;
    FakeSequencerPorts none(false, {});
    SettingsDialog settings(window, none);
    QStringList buttons;
    QString warning;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        for (QPushButton* button : chooser->findChildren<QPushButton*>())
            buttons << button->text();
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->accept();
            }
        });
        chooser->selectFile(window.Directory() + QStringLiteral("/missing.sf2"));
        static_cast<QDialog*>(chooser)->accept();   // the chooser warns and stays open
        chooser->reject();
    });
    settings.Click("参照…");
    QVERIFY2(buttons.contains(QString::fromUtf8("開く(&O)")) && buttons.contains(QString::fromUtf8("キャンセル")),
             qPrintable(buttons.join(QLatin1Char('|'))));
    QVERIFY2(warning.contains(QString::fromUtf8("ファイルが見つかりません")), qPrintable(warning));
    QVERIFY(window.Messages().empty());
}

// The harness names its log in TUNEHOUND_MIDI_OUT; the settings file names another.
void SoundSettingsTest::environmentOutranksAKeptSetting()
{
    TempDirectory elsewhere;
    const QString keptLog = Utf8(elsewhere.File("kept.log"));
    DialogHarness window("[sound]\noutput=log:" + keptLog.toUtf8() + "\n");
    window.AddFoundSong("http://a.example/a.mid", "A", SmfFile(0, 480, {oneNote}));

    FakeSequencerPorts none(false, {});
    {
        SettingsDialog settings(window, none);
        QVERIFY(settings.EnvironmentNote()->isVisible());
        QCOMPARE(settings.EnvironmentNote()->text(),
                 QString::fromUtf8("環境変数 TUNEHOUND_MIDI_OUT があるため、この実行ではそちらが使われます。"));
        QCOMPARE(settings.Output()->currentText(), QString::fromUtf8("log:") + keptLog + QString::fromUtf8("（一覧にありません）"));
        settings.Click("キャンセル");
    }
    QVERIFY(PlayUntilLogged(window, window.MidiLogPath()));
    QVERIFY(!QFile::exists(keptLog));

    qunsetenv("TUNEHOUND_MIDI_OUT");
    QVERIFY(PlayUntilLogged(window, keptLog));
    QVERIFY(window.Messages().empty());
}

// A held note on the synthesizer, as a song leaves it sounding: OK sets the volume at once,
// Cancel leaves it.
void SoundSettingsTest::okSetsTheVolumeOfTheSoundingSynth()
{
    DialogHarness window;
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::Open(TestSoundFont, false);
    QVERIFY(synth);
    for (std::uint32_t message : HeldOrganNote)
        QCOMPARE(synth->SendShort(message), 1);
    const int before = HeldLevelAfterAChange(*synth);
    QVERIFY(before > 500);

    FakeSequencerPorts none(false, {});
    {
        SettingsDialog settings(window, none);
        settings.Volume()->setValue(200);
        settings.Click("キャンセル");
    }
    const double unchanged = static_cast<double>(HeldLevelAfterAChange(*synth)) / before;
    QVERIFY2(unchanged > 0.95 && unchanged < 1.05, qPrintable(QString::number(unchanged)));
    {
        SettingsDialog settings(window, none);
        settings.Volume()->setValue(50);
        settings.Click("OK");
    }
    const double halved = static_cast<double>(HeldLevelAfterAChange(*synth)) / before;
    QVERIFY2(halved > 0.45 && halved < 0.55, qPrintable(QString::number(halved)));
    synth->Close();
}

// Where the settings directory should be there is a file.
void SoundSettingsTest::anUnwritableFileIsReportedAndTheChoicesHold()
{
    DialogHarness window;
    QVERIFY(QDir().mkpath(window.Directory() + QStringLiteral("/config")));
    WriteFileBytes(window.Directory().toStdString() + "/config/Tunehound", {'x'});

    FakeSequencerPorts none(false, {});
    SettingsDialog settings(window, none);
    settings.AudioDriver()->setCurrentIndex(1);
    settings.Click("OK");
    QCOMPARE(settings.Dialog().result(), int(QDialog::Accepted));
    QCOMPARE(window.Messages(), std::vector<std::string>{"設定をファイル「" + window.SettingsFilePath().toStdString() +
                                                         "」に保存できませんでした。"
                                                         "この実行のあいだは、選んだ設定で演奏します。"});
    QCOMPARE(Utf8(KeptSoundSettings().audioDriver), QStringLiteral("pulseaudio"));
}

TUNEHOUND_TEST_MAIN(SoundSettingsTest)
#include "sound_settings_test.moc"
