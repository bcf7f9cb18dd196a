// SPDX-License-Identifier: GPL-3.0-or-later
// The player's controls in the window against the real engine: the player's row and the
// bold entry playing, the found list's filter, the controls' accessible names, boxes that
// do not hold the music, and files named on the command line.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/qt/FoundListFilter.h"
#include "app/qt/OpenedFiles.h"
#include "collect/FoundList.h"
#include "harness/DialogHarness.h"
#include "playback/MidiPlayer.h"
#include "playback/PlayLoop.h"
#include "support/PlaybackSupport.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

// A note held for seconds at division 480, 120 beats a minute.
SmfBytes HeldNoteSong(int seconds, unsigned char note = 0x3C)
{
    return SmfFile(0, 480, {Join({{0x00, 0x90, note, 0x64},                      // note on
                                  VarLen(960UL * seconds), {0x80, note, 0x40},     // note off
                                  EndOfTrack})});
}

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

bool PlaybackIdle()
{
    return g_playing.load() == 0 && g_playThreadRunning.load() == 0;
}

bool IsBold(DialogHarness& window, int row)
{
    return window.ControlAs<QListWidget>(IDC_FOUND_LIST)->item(row)->font().bold();
}

int SelectedRow(DialogHarness& window)
{
    const QList<QListWidgetItem*> selected = window.ControlAs<QListWidget>(IDC_FOUND_LIST)->selectedItems();
    return selected.isEmpty() ? -1 : window.ControlAs<QListWidget>(IDC_FOUND_LIST)->row(selected.front());
}

QStringList ShownLines(DialogHarness& window)
{
    QStringList shown;
    auto* list = window.ControlAs<QListWidget>(IDC_FOUND_LIST);
    for (int row = 0; row < list->count(); ++row)
        if (!list->isRowHidden(row))
            shown << list->item(row)->text();
    return shown;
}

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace

class WindowPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void theRowFollowsThePlayerAndTheEntryPlayingIsBold();
    void titleMatchesTheFilter_data();
    void titleMatchesTheFilter();
    void theFilterShowsMatchingEntriesAndPlaybackGoesThroughThem();
    void everyNewControlHasAnAccessibleName();
    void boxesDuringPlaybackDoNotHoldItAndComeOnceALoop();
    void filesOnTheCommandLinePlayInTurnApartFromTheCollection();
};

void WindowPlayerTest::theRowFollowsThePlayerAndTheEntryPlayingIsBold()
{
    DialogHarness window;
    for (const char* name : {"a", "b", "c"})
        window.AddFoundSong(std::string("http://a.example/") + name + ".mid", name, HeldNoteSong(30));
    auto* pause = window.ControlAs<QPushButton>(IDC_PAUSE);
    auto* slider = window.ControlAs<QSlider>(IDC_POSITION);
    QVERIFY(!pause->isEnabled());
    QVERIFY(!slider->isEnabled());

    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_VERIFY(slider->isEnabled());
    QTRY_VERIFY(IsBold(window, 0));
    QCOMPARE(slider->maximum(), 30000);
    QTRY_VERIFY(window.Text(IDC_PLAY_TIME).endsWith(QStringLiteral(" / 0:30")));
    // The slider moves several times a second while the song plays.
    int moves = 0;
    for (int look = 0, last = slider->value(); look < 24; ++look, QTest::qWait(50))
        if (slider->value() != last) {
            last = slider->value();
            ++moves;
        }
    QVERIFY2(moves >= 4, qPrintable(QString::number(moves)));

    window.Click(IDC_NEXT);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0001_b.midを演奏中です。"));
    QTRY_VERIFY(IsBold(window, 1));
    QVERIFY(!IsBold(window, 0));
    QCOMPARE(SelectedRow(window), 0);   // the loop moves on, the selection stays

    window.Click(IDC_PAUSE);
    QCOMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0001_b.midを一時停止中です。"));
    QTRY_COMPARE(pause->text(), Utf8("再開"));
    const QString paused = window.Text(IDC_PLAY_TIME);
    QTest::qWait(1200);
    QCOMPARE(window.Text(IDC_PLAY_TIME), paused);
    window.Click(IDC_PAUSE);
    QTRY_COMPARE(pause->text(), Utf8("一時停止"));
    QCOMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0001_b.midを演奏中です。"));

    slider->setValue(12500);   // as a click on the slider's groove or a key moves it
    QTRY_VERIFY(window.Text(IDC_PLAY_TIME).startsWith(QStringLiteral("0:12 / ")));
    QCOMPARE(ThePlayer().Now().jumps, 1);

    window.Click(IDC_PREVIOUS);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0000_a.midを演奏中です。"));
    window.Click(IDC_PREVIOUS);   // round to the last
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0002_c.midを演奏中です。"));
    QTRY_VERIFY(IsBold(window, 2));

    window.Click(IDC_PLAY);
    QVERIFY(PlaybackIdle());
    QTRY_VERIFY(!IsBold(window, 2));
    QTRY_VERIFY(!pause->isEnabled());
    QCOMPARE(window.Text(IDC_PLAY_TIME), QStringLiteral("0:00 / 0:00"));
    QVERIFY(window.Messages().empty());
}

void WindowPlayerTest::titleMatchesTheFilter_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("matches");
    auto add = [](const char* name, const char* title, const char* filter, bool matches) {
        QTest::newRow(name) << Utf8(title) << Utf8(filter) << matches;
    };
    add("anywhere in the title", "My Song 2", "song", true);
    add("letter case", "my song", "MY SONG", true);
    add("full-width letters in the title", "ＳＯＮＧ", "song", true);
    add("full-width letters in the filter", "Song", "ｓｏｎｇ", true);
    add("full-width digits", "ＢＧＭ２０２４", "bgm2024", true);
    add("half-width katakana in the title", "ﾄﾞﾗｺﾞﾝｸｴｽﾄ", "ドラゴン", true);
    add("half-width katakana in the filter", "ドラゴンクエスト", "ｸｴｽﾄ", true);
    add("a sound mark alone is no letter of its own", "ガッコウ", "ｶ", false);
    add("hiragana is not katakana", "そんぐ", "ソング", false);
    add("other words", "My Song", "tune", false);
    add("an empty filter", "anything", "", true);
    add("kanji as they are", "夜の曲", "曲", true);
}

void WindowPlayerTest::titleMatchesTheFilter()
{
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(bool, matches);
    QCOMPARE(TitleMatchesFilter(title, filter), matches);
}

// The numbers, the catalogue and the saved files stay as they are: only the view changes.
void WindowPlayerTest::theFilterShowsMatchingEntriesAndPlaybackGoesThroughThem()
{
    DialogHarness window;
    const char* titles[] = {"Ｂｅｅ", "Sea", "ﾋﾞｰﾄ", "bell", "ビート２"};
    for (int i = 0; i < 5; ++i)
        window.AddFoundSong("http://a.example/" + std::to_string(i) + ".mid", titles[i], HeldNoteSong(30));
    auto* filter = window.ControlAs<QLineEdit>(IDC_FILTER_EDIT);
    QTest::keyClicks(filter, QStringLiteral("b"));
    QCOMPARE(ShownLines(window), (QStringList{Utf8("Ｂｅｅ"), QStringLiteral("bell")}));
    filter->setText(Utf8("ビート"));
    QCOMPARE(ShownLines(window), (QStringList{Utf8("ﾋﾞｰﾄ"), Utf8("ビート２")}));
    window.AddFoundSong("http://a.example/5.mid", "Lead", HeldNoteSong(30));
    window.AddFoundSong("http://a.example/6.mid", "ｂｉｉｔｏ ﾋﾞｰﾄ", HeldNoteSong(30));
    QTRY_COMPARE(ShownLines(window), (QStringList{Utf8("ﾋﾞｰﾄ"), Utf8("ビート２"), Utf8("ｂｉｉｔｏ ﾋﾞｰﾄ")}));
    QTest::keyClick(filter, Qt::Key_Return);   // the filter's own key, no quitting
    QVERIFY(window.Dialog().isVisible());

    window.Select(IDC_FOUND_LIST, 4);
    window.Click(IDC_PLAY);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0004_4.midを演奏中です。"));
    QTRY_VERIFY(window.Control(IDC_NEXT)->isEnabled());
    window.Click(IDC_NEXT);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0006_6.midを演奏中です。"));
    window.Click(IDC_NEXT);   // round, past the hidden ones
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0002_2.midを演奏中です。"));
    window.Click(IDC_PREVIOUS);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0006_6.midを演奏中です。"));
    window.Click(IDC_PLAY);
    QVERIFY(PlaybackIdle());

    filter->clear();
    QCOMPARE(ShownLines(window).size(), 7);
    QCOMPARE(window.Lines(IDC_FOUND_LIST).size(), 7);
    QCOMPARE(FoundCount.load(), 7);
    QVERIFY(window.Messages().empty());
}

void WindowPlayerTest::everyNewControlHasAnAccessibleName()
{
    DialogHarness window;
    struct Named {
        int id;
        const char* name;
    };
    const Named controls[] = {
        {IDC_FILTER_EDIT, "絞り込み"}, {IDC_FILTER_LABEL, "絞り込み"}, {IDC_PREVIOUS, "前の曲"},
        {IDC_PAUSE, "一時停止"},     {IDC_NEXT, "次の曲"},         {IDC_POSITION, "演奏位置"},
        {IDC_PLAY_TIME, "0:00 / 0:00"},
    };
    for (const Named& control : controls)
        QCOMPARE(AccessibleName(window.Control(control.id)), Utf8(control.name));

    window.AddFoundSong("http://a.example/a.mid", "A", HeldNoteSong(30));
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_VERIFY(window.ControlAs<QPushButton>(IDC_PAUSE)->isEnabled());
    window.Click(IDC_PAUSE);
    QTRY_COMPARE(AccessibleName(window.Control(IDC_PAUSE)), Utf8("再開"));   // named by its caption
    window.Click(IDC_PLAY);
    QVERIFY(PlaybackIdle());
}

// A file that does not load raises its box while the next song plays on; round the loop
// again the same file raises no second box. A song padded after its End of Track plays
// with no box at all.
void WindowPlayerTest::boxesDuringPlaybackDoNotHoldItAndComeOnceALoop()
{
    DialogHarness window;
    window.Dialog().Port().SetMessageHook({});   // real boxes
    window.AddFoundSong("http://a.example/broken.mid", "Broken", {'M', 'T', 'h', 'd', 0x00, 0x00});
    const SmfBytes padded = SmfFile(0, 480, {Join({{0x00, 0x90, 0x3E, 0x64, 0x00, 0x80, 0x3E, 0x40}, EndOfTrack,
                                                   {0x00, 0x00, 0x00, 0x00}})});   // four bytes of padding
    window.AddFoundSong("http://a.example/padded.mid", "Padded", padded);
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    const std::string log = window.MidiLogPath().toStdString();
    QTRY_VERIFY(LinesStartingWith(ReadMidiLog(log), "short 90 3e").size() >= 3);   // round and round
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.front()->text(), Utf8("エラーが起きました。"));
    QVERIFY(!boxes.front()->isModal());
    window.Click(IDC_PLAY);
    QVERIFY(PlaybackIdle());
    boxes.front()->accept();
}

// tunehound -C DIR FILE…: the window opens on DIR and plays the files in turn, each once;
// nothing joins the collection. Without a session bus nothing says so.
void WindowPlayerTest::filesOnTheCommandLinePlayInTurnApartFromTheCollection()
{
    TempDirectory directory;
    WriteFileBytes(directory.File("first.mid"), HeldNoteSong(0, 0x3C));
    WriteFileBytes(directory.File("second.mid"), HeldNoteSong(0, 0x3E));
    const QString log = QString::fromStdString(directory.File("midi.log"));
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TUNEHOUND_MIDI_OUT"), QStringLiteral("log:") + log);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(directory.Path()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(directory.File("config")));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(QString::fromStdString(directory.Path()));
    window.start(QStringLiteral(TUNEHOUND_WINDOW),
                 {QStringLiteral("-C"), QStringLiteral("collection"), QStringLiteral("first.mid"),
                  QString::fromStdString(directory.File("second.mid"))});
    QVERIFY(window.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(LoggedOperations(log.toStdString()).size() >= 2 &&
                                 LoggedOperations(log.toStdString()).back() == "close",
                             20000);
    QTest::qWait(300);
    QCOMPARE(window.state(), QProcess::Running);   // the window stays open
    window.kill();
    window.waitForFinished();
    const std::vector<LogLine> notes = LinesStartingWith(ReadMidiLog(log.toStdString()), "short 90");
    QCOMPARE(notes.size(), std::size_t(2));
    QCOMPARE(notes[0].operation, std::string("short 90 3c 64"));
    QCOMPARE(notes[1].operation, std::string("short 90 3e 64"));
    QCOMPARE(QDir(QString::fromStdString(directory.File("collection"))).entryList(QDir::Files), QStringList());
    const QString errors = QString::fromLocal8Bit(window.readAllStandardError());
    QVERIFY2(!errors.contains(QStringLiteral("Bus"), Qt::CaseInsensitive), qPrintable(errors));
}

TUNEHOUND_TEST_MAIN(WindowPlayerTest)
#include "window_player_test.moc"
