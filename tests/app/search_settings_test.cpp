// SPDX-License-Identifier: GPL-3.0-or-later
// The search settings dialog over the real window: its menu item right after the playback
// settings, the kept number of connections (a bad value reading as 8), OK keeping the
// choice for the next search, Cancel keeping nothing.
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/qt/SearchSettingsDlg.h"
#include "app/settings/SearchSettingsFile.h"
#include "crawler/FetchAhead.h"
#include "harness/DialogHarness.h"

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Click(QDialog& dialog, const char* text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(text))
            button->click();
}

QSpinBox* Connections(QDialog& dialog)
{
    return dialog.findChild<QSpinBox*>(QStringLiteral("connections"));
}

}  // namespace

class SearchSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void menuItemComesAfterThePlaybackSettingsAndOpensTheDialog();
    void theKeptValueIsShownAndABadOneReadsAsEight_data();
    void theKeptValueIsShownAndABadOneReadsAsEight();
    void okKeepsTheChoiceForTheNextSearchAndCancelKeepsNothing();
};

void SearchSettingsTest::menuItemComesAfterThePlaybackSettingsAndOpensTheDialog()
{
    DialogHarness window;
    QMenu* menu = window.RightClickBackground();
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    QVERIFY(items.size() > 1);
    QCOMPARE(items[0]->text(), QString::fromUtf8("演奏の設定…"));
    QCOMPARE(items[1]->text(), QString::fromUtf8("探索の設定…"));
    menu->hide();

    QString caption;
    int shown = 0;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<CSearchSettingsDlg*>(QApplication::activeModalWidget());
        if (!settings)
            return;
        caption = settings->windowTitle();
        shown = Connections(*settings)->value();
        settings->reject();
    });
    items[1]->trigger();
    QCOMPARE(caption, QString::fromUtf8("探索の設定"));
    QCOMPARE(shown, 8);
}

void SearchSettingsTest::theKeptValueIsShownAndABadOneReadsAsEight_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("shown");
    QTest::newRow("kept") << QByteArray("[search]\nconnections=3\n") << 3;
    QTest::newRow("one") << QByteArray("[search]\nconnections=1\n") << 1;
    QTest::newRow("sixteen") << QByteArray("[search]\nconnections=16\n") << 16;
    QTest::newRow("too many") << QByteArray("[search]\nconnections=17\n") << 8;
    QTest::newRow("none") << QByteArray("[search]\nconnections=0\n") << 8;
    QTest::newRow("not a number") << QByteArray("[search]\nconnections=many\n") << 8;
    QTest::newRow("missing") << QByteArray("[sound]\ngain=0.5\n") << 8;
}

void SearchSettingsTest::theKeptValueIsShownAndABadOneReadsAsEight()
{
    QFETCH(QByteArray, file);
    QFETCH(int, shown);
    DialogHarness window(file);
    QCOMPARE(ReadConnectionsSetting(), shown);
    CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
    QCOMPARE(Connections(settings)->value(), shown);
    QCOMPARE(Connections(settings)->minimum(), 1);
    QCOMPARE(Connections(settings)->maximum(), 16);
}

void SearchSettingsTest::okKeepsTheChoiceForTheNextSearchAndCancelKeepsNothing()
{
    DialogHarness window;
    {
        CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
        Connections(settings)->setValue(5);
        Click(settings, "キャンセル");
    }
    QVERIFY(!QFile::exists(window.SettingsFilePath()));
    {
        CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
        Connections(settings)->setValue(3);
        Click(settings, "OK");
        QCOMPARE(settings.result(), int(QDialog::Accepted));
    }
    QCOMPARE(FileBytes(window.SettingsFilePath()), QByteArray("[search]\nconnections=3\n"));
    QCOMPARE(SearchConnections(), 8);   // the search that runs, or the next one, takes it
    TakeSearchConnections();
    QCOMPARE(SearchConnections(), 3);
    QVERIFY(window.Messages().empty());
}

TUNEHOUND_TEST_MAIN(SearchSettingsTest)
#include "search_settings_test.moc"
