// SPDX-License-Identifier: GPL-3.0-or-later
// The search settings dialog over the real window: its menu item right after the playback
// settings, the kept number of connections (a bad value reading as 8) and proxy (a bad one
// reading as the environment's), OK keeping the choices, Cancel keeping nothing.
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "app/qt/SearchSettingsDlg.h"
#include "app/settings/SearchSettingsFile.h"
#include "crawler/FetchAhead.h"
#include "crawler/PageFetch.h"
#include "harness/DialogHarness.h"
#include "support/FixtureServer.h"
#include "support/RecordingProxy.h"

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

QRadioButton* Choice(QDialog& dialog, const char* name)
{
    return dialog.findChild<QRadioButton*>(QString::fromLatin1(name));
}

QLineEdit* HostPort(QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("proxyHostPort"));
}

QPushButton* Button(QDialog& dialog, const char* text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    return nullptr;
}

}  // namespace

class SearchSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void menuItemComesAfterThePlaybackSettingsAndOpensTheDialog();
    void theKeptValueIsShownAndABadOneReadsAsEight_data();
    void theKeptValueIsShownAndABadOneReadsAsEight();
    void okKeepsTheChoiceForTheNextSearchAndCancelKeepsNothing();
    void theKeptProxyIsShownAndABadOneReadsAsTheEnvironments_data();
    void theKeptProxyIsShownAndABadOneReadsAsTheEnvironments();
    void aGivenProxyWantsAHostAndPort();
    void okKeepsTheProxyAndTheNextRequestGoesThroughIt();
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
    QCOMPARE(FileBytes(window.SettingsFilePath()), QByteArray("[search]\nconnections=3\nproxy=env\n"));
    QCOMPARE(SearchConnections(), 8);   // the search that runs, or the next one, takes it
    TakeSearchConnections();
    QCOMPARE(SearchConnections(), 3);
    QVERIFY(window.Messages().empty());
}

void SearchSettingsTest::theKeptProxyIsShownAndABadOneReadsAsTheEnvironments_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("hostPort");
    QTest::newRow("missing") << QByteArray("[search]\nconnections=3\n") << "proxyEnvironment" << "";
    QTest::newRow("env") << QByteArray("[search]\nproxy=env\n") << "proxyEnvironment" << "";
    QTest::newRow("none") << QByteArray("[search]\nproxy=none\n") << "proxyNone" << "";
    QTest::newRow("host:port") << QByteArray("[search]\nproxy=proxy.example:8080\n") << "proxyGiven"
                               << "proxy.example:8080";
    QTest::newRow("IPv6") << QByteArray("[search]\nproxy=\"[::1]:3128\"\n") << "proxyGiven" << "[::1]:3128";
    QTest::newRow("no port") << QByteArray("[search]\nproxy=proxy.example\n") << "proxyEnvironment" << "";
    QTest::newRow("port 0") << QByteArray("[search]\nproxy=proxy.example:0\n") << "proxyEnvironment" << "";
    QTest::newRow("a URL") << QByteArray("[search]\nproxy=http://proxy.example:8080/\n") << "proxyEnvironment"
                           << "";
    QTest::newRow("other text") << QByteArray("[search]\nproxy=direct\n") << "proxyEnvironment" << "";
}

void SearchSettingsTest::theKeptProxyIsShownAndABadOneReadsAsTheEnvironments()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, checked);
    QFETCH(QString, hostPort);
    DialogHarness window(file);
    CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
    QVERIFY(Choice(settings, checked.toLatin1().constData())->isChecked());
    QCOMPARE(HostPort(settings)->text(), hostPort);
    QCOMPARE(HostPort(settings)->isEnabled(), checked == "proxyGiven");
}

void SearchSettingsTest::aGivenProxyWantsAHostAndPort()
{
    DialogHarness window;
    CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
    QVERIFY(Choice(settings, "proxyEnvironment")->isChecked());
    QVERIFY(!HostPort(settings)->isEnabled());
    Choice(settings, "proxyGiven")->click();
    QVERIFY(HostPort(settings)->isEnabled());
    QVERIFY(!Button(settings, "OK")->isEnabled());
    for (const char* text : {"proxy.example", "proxy.example:", ":8080", "proxy.example:65536", "a b:80"}) {
        HostPort(settings)->setText(QString::fromLatin1(text));
        QVERIFY2(!Button(settings, "OK")->isEnabled(), text);
    }
    HostPort(settings)->setText(QStringLiteral("proxy.example:8080"));
    QVERIFY(Button(settings, "OK")->isEnabled());
    HostPort(settings)->setText(QStringLiteral("bad"));
    Choice(settings, "proxyNone")->click();
    QVERIFY(Button(settings, "OK")->isEnabled());
    QVERIFY(!HostPort(settings)->isEnabled());
}

void SearchSettingsTest::okKeepsTheProxyAndTheNextRequestGoesThroughIt()
{
    DialogHarness window;
    FixtureServer site;
    site.AddPage("/page.html", "page");
    const RecordingProxy proxy;
    {
        CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
        Choice(settings, "proxyGiven")->click();
        HostPort(settings)->setText(QString::fromStdString(proxy.HostPort()));
        Click(settings, "キャンセル");
    }
    FetchPage(site.Url("/page.html").c_str());
    QVERIFY(proxy.Requests().empty());
    {
        CSearchSettingsDlg settings(&window.Dialog(), [](const std::string&) {});
        Choice(settings, "proxyGiven")->click();
        HostPort(settings)->setText(QString::fromStdString(" " + proxy.HostPort()));
        Click(settings, "OK");
    }
    QCOMPARE(FileBytes(window.SettingsFilePath()),
             QByteArray("[search]\nconnections=8\nproxy=") + QByteArray::fromStdString(proxy.HostPort()) + "\n");
    FetchPage(site.Url("/page.html").c_str());
    QCOMPARE(proxy.Requests().size(), std::size_t(1));
    QCOMPARE(proxy.Requests()[0], "GET " + site.Url("/page.html") + " HTTP/1.1");
    QVERIFY(window.Messages().empty());
}

TUNEHOUND_TEST_MAIN(SearchSettingsTest)
#include "search_settings_test.moc"
