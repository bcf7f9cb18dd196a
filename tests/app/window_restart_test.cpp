// SPDX-License-Identifier: GPL-3.0-or-later
// The window started again in a directory it has searched before: the found list back
// from the catalogue and playable at once, the search back from its file, and the menu
// item that empties the search lists.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "crawler/CrawlLists.h"
#include "crawler/SearchFile.h"
#include "crawler/SearchLoop.h"
#include "harness/DialogHarness.h"
#include "support/CliProcess.h"
#include "support/FixtureServer.h"
#include "support/SmfBytes.h"
#include "support/TempDirectory.h"

namespace {

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A note held for ten seconds: playback is still on it when the test looks.
SmfBytes LongNote()
{
    return SmfFile(0, 480, {Join({
                               {0x00, 0x90, 0x3C, 0x64},   // delta 0, note on C4
                               {0xCB, 0x00, 0x80, 0x3C, 0x40},   // delta 9600 ticks (10 s), note off
                               EndOfTrack,
                           })});
}

void TriggerClearSearch(DialogHarness& window)
{
    for (QAction* item : window.Dialog().findChild<QMenu*>()->actions())
        if (item->text() == Utf8("探索リストを空にする"))
            item->trigger();
}

void Search(DialogHarness& window, const std::string& url)
{
    window.TypeUrl(QString::fromStdString(url));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE_WITH_TIMEOUT(window.Text(IDC_STATUS), Utf8("URLを全て処理しました。"), 20000);
}

}  // namespace

class WindowRestartTest : public QObject {
    Q_OBJECT

private slots:
    void theCataloguesSongsAreListedAndPlayAtOnce();
    void twoRunsInOneDirectoryNumberOnAndKeepEveryFile();
    void theSearchComesBackAndGoesOnWithUrlsAddedBeforeTheStart();
    void aDamagedSearchFileIsSaidOnTheStatusLine();
    void theMenuEmptiesTheSearchListsButNotDuringASearch();
};

void WindowRestartTest::theCataloguesSongsAreListedAndPlayAtOnce()
{
    DialogHarness window([] {
        WriteFileText("DownloadList.txt", "0003,Gone,http://a.example/gone.mid\r\n"
                                          "0007,Bee,http://a.example/b.mid\r\n"
                                          "0012,Sea,http://a.example/c.mid");
        WriteFileBytes("0007_b.mid", LongNote());
        WriteFileBytes("0012_c.mid", LongNote());
    });
    QCOMPARE(window.Lines(IDC_FOUND_LIST), (QStringList{QStringLiteral("Bee"), QStringLiteral("Sea")}));
    QCOMPARE(window.Text(IDC_FOUND_COUNT), QStringLiteral("2"));
    QVERIFY(window.Lines(IDC_STOCK_LIST).isEmpty());

    window.Select(IDC_FOUND_LIST, 1);
    window.Click(IDC_PLAY);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0012_c.midを演奏中です。"));
    window.Click(IDC_PLAY);
    QVERIFY(window.Messages().empty());
}

// The console searched the directory first; both sites hold a song.mid, so numbering
// from 0000 again would overwrite its find.
void WindowRestartTest::twoRunsInOneDirectoryNumberOnAndKeepEveryFile()
{
    const std::string songB = FixtureSongBytes() + "another song";
    FixtureServer site;
    site.AddPage("/a/index.html", "<a href=\"song.mid\">Song A</a>");
    site.AddPage("/a/song.mid", FixtureSongBytes(), 200, "audio/midi");
    site.AddPage("/b/index.html", "<a href=\"song.mid\">Song B</a>");
    site.AddPage("/b/song.mid", songB, 200, "audio/midi");
    DialogHarness window([&] {
        CliProcess first({"search", site.Url("/a/index.html")});
        QCOMPARE(first.Finish(), 0);
    });
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList{QStringLiteral("Song A")});
    QCOMPARE(window.Text(IDC_FOUND_COUNT), QStringLiteral("1"));
    Search(window, site.Url("/b/index.html"));

    QCOMPARE(window.Lines(IDC_FOUND_LIST), (QStringList{QStringLiteral("Song A"), QStringLiteral("Song B")}));
    QCOMPARE(window.Text(IDC_FOUND_COUNT), QStringLiteral("2"));
    const QDir directory(window.Directory());
    QCOMPARE(ReadFileBytes(directory.filePath(QStringLiteral("0000_song.mid")).toStdString()), FixtureSongBytes());
    QCOMPARE(ReadFileBytes(directory.filePath(QStringLiteral("0001_song.mid")).toStdString()), songB);
    QVERIFY(window.Messages().empty());
}

// URLs typed before the start join the restored stock at its end.
void WindowRestartTest::theSearchComesBackAndGoesOnWithUrlsAddedBeforeTheStart()
{
    FixtureServer site;
    for (const char* path : {"/", "/one.html", "/two.html", "/three.html"})
        site.AddPage(path, "page");
    DialogHarness window([&] {
        WriteFileText(SearchFileName, SearchFileBytes({{{site.Url("/two.html"), 2}, {site.Url("/one.html"), 1}},
                                                       {site.Url("/")}, {}}));
    });
    const QString two = QString::fromStdString(site.Url("/two.html"));
    const QString one = QString::fromStdString(site.Url("/one.html"));
    QCOMPARE(window.Lines(IDC_STOCK_LIST), (QStringList{two, one}));
    QCOMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("2"));

    window.TypeUrl(QString::fromStdString(site.Url("/")));   // visited before the restart
    window.Click(IDC_ADD_URL);
    QCOMPARE(window.Messages(), std::vector<std::string>{"追加できないURLです。"});
    window.TypeUrl(QString::fromStdString(site.Url("/three.html")));
    window.Click(IDC_ADD_URL);
    QCOMPARE(window.Lines(IDC_STOCK_LIST), (QStringList{two, one, QString::fromStdString(site.Url("/three.html"))}));

    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE_WITH_TIMEOUT(window.Text(IDC_STATUS), Utf8("URLを全て処理しました。"), 20000);
    QCOMPARE(site.RequestCount("/"), 0);
    for (const char* path : {"/one.html", "/two.html", "/three.html"})
        QCOMPARE(site.RequestCount(path), 1);
}

void WindowRestartTest::aDamagedSearchFileIsSaidOnTheStatusLine()
{
    DialogHarness window([] { WriteFileText(SearchFileName, "tunehound-search 1 5 00\nbroken"); });
    QCOMPARE(window.Text(IDC_STATUS), Utf8("前回の探索リストを読めませんでした。"));
    QVERIFY(window.Lines(IDC_STOCK_LIST).isEmpty());
    QVERIFY(window.Messages().empty());
}

void WindowRestartTest::theMenuEmptiesTheSearchListsButNotDuringASearch()
{
    FixtureServer site;
    site.AddHeldPage("/held.html", "<a href=\"next.html\">", "</a>");
    DialogHarness window([] {
        WriteFileText("DownloadList.txt", "0000,Kept,http://a.example/k.mid\r\n");
        WriteFileBytes("0000_k.mid", LongNote());
    });
    window.TypeUrl(QString::fromStdString(site.Url("/held.html")));
    window.Click(IDC_ADD_URL);
    window.TypeUrl(QStringLiteral("http://a.example/waiting.html"));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE(site.RequestCount("/held.html"), 1);

    TriggerClearSearch(window);
    QCOMPARE(window.Messages(), std::vector<std::string>{"検索中は実行できません。"});
    QCOMPARE(StockCount.load(), 1);

    window.Click(IDC_START_SEARCH);
    site.ReleaseHeld();
    QTRY_COMPARE(SearchThreadAlive(), 0);
    const QString searchFile = QDir(window.Directory()).filePath(QString::fromLatin1(SearchFileName));
    QVERIFY(QFile::exists(searchFile));
    TriggerClearSearch(window);

    QVERIFY(window.Lines(IDC_STOCK_LIST).isEmpty());
    QCOMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("0"));
    QVERIFY(!QFile::exists(searchFile));
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList{QStringLiteral("Kept")});
    QCOMPARE(window.Messages().size(), std::size_t(1));
}

TUNEHOUND_TEST_MAIN(WindowRestartTest)
#include "window_restart_test.moc"
