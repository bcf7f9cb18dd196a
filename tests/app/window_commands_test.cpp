// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands from its buttons and its found list, against the real engine:
// Add URL, Start Search, Play, a selection change, Quit, and ending the window mid-work.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

#include "collect/FoundList.h"
#include "collect/MidiDownload.h"
#include "crawler/CrawlLists.h"
#include "crawler/SearchLoop.h"
#include "harness/DialogHarness.h"
#include "playback/PlayLoop.h"
#include "support/FixtureServer.h"
#include "support/PlaybackSupport.h"
#include "support/SmfBytes.h"

namespace {

const char refusedText[] = "追加できないURLです。";
const char emptyListText[] = "URLのリストが空です。URLを追加してください。";
const char searchingText[] = "検索中は終了できません。";
const char nothingSelectedText[] = "演奏するファイルが選択されていません。";

// Eight seconds of eighth notes: long enough to be stopped, each wait short so a stop
// comes within an eighth.
SmfBytes EighthNotesSong(int notes)
{
    SmfBytes track = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // delta 0, tempo 500000 us a quarter
    };
    for (int i = 0; i < notes; ++i) {
        const unsigned char note[] = {
            0x00, 0x90, 0x3C, 0x64,   // delta 0, note on C4, velocity 100
            0x30, 0x80, 0x3C, 0x40,   // delta 48 ticks (an eighth), note off C4
        };
        track.insert(track.end(), note, note + sizeof note);
    }
    track.insert(track.end(), EndOfTrack.begin(), EndOfTrack.end());
    return SmfFile(0, 96, {track});
}

void AddFoundSong(DialogHarness& window, const std::string& url, const std::string& title)
{
    window.AddFoundSong(url, title, EighthNotesSong(64));
}

bool PlaybackIdle()
{
    return g_playing.load() == 0 && g_playThreadRunning.load() == 0;
}

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace

class WindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void addUrlAcceptsAndRefuses();
    void addUrlUntickedAppendsAnyText();
    void startWithEmptyListReports105();
    void whileSearchingQuitIsRefusedAndStartStopsWithAnEmptyList();
    void playWithNothingSelected();
    void selectionChangeStopsPlaybackAndPlayStops();
    void closeButtonDuringSearch();
    void escapeDuringSearch();
    void closingDuringPlaybackClosesTheDeviceFirst();
    void playWithoutAnOutputEndsWithOneMessage();
};

void WindowCommandsTest::addUrlAcceptsAndRefuses()
{
    DialogHarness window;
    window.Click(IDC_ADD_URL);   // the edit still holds only "http://"
    QCOMPARE(window.Text(IDC_URL_EDIT), QStringLiteral("http://"));

    const QString page = QStringLiteral("http://a.example/midi/index.html");
    window.TypeUrl(page);
    window.Click(IDC_ADD_URL);
    QCOMPARE(window.Text(IDC_URL_EDIT), QString());
    QCOMPARE(window.Lines(IDC_STOCK_LIST), QStringList{page});
    QCOMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("1"));

    for (const QString& refused : {page, QStringLiteral("http://a.example/photo.jpg")}) {
        window.TypeUrl(refused);
        window.Click(IDC_ADD_URL);
        QCOMPARE(window.Text(IDC_URL_EDIT), refused);
    }
    QCOMPARE(window.Lines(IDC_STOCK_LIST), QStringList{page});
    QCOMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("1"));
    QCOMPARE(window.Messages(), std::vector<std::string>(3, refusedText));
}

void WindowCommandsTest::addUrlUntickedAppendsAnyText()
{
    DialogHarness window;
    window.Click(IDC_CHECK_URL);
    window.Click(IDC_ADD_URL);   // "http://" as typed
    window.TypeUrl(QString());
    window.Click(IDC_ADD_URL);
    window.TypeUrl(QStringLiteral("http://"));
    window.Click(IDC_ADD_URL);
    QCOMPARE(window.Lines(IDC_STOCK_LIST),
             (QStringList{QStringLiteral("http://"), QString(), QStringLiteral("http://")}));
    QCOMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("3"));
    QCOMPARE(window.Text(IDC_URL_EDIT), QString());
    QVERIFY(window.Messages().empty());
}

void WindowCommandsTest::startWithEmptyListReports105()
{
    DialogHarness window;
    window.Click(IDC_START_SEARCH);
    QCOMPARE(window.Messages(), std::vector<std::string>{emptyListText});
    QCOMPARE(g_searching.load(), 0);
    QCOMPARE(SearchThreadAlive(), 0);
}

// The search has taken the only URL and waits for its page, so the stock list is empty:
// quit is refused, and the button stops the search all the same.
void WindowCommandsTest::whileSearchingQuitIsRefusedAndStartStopsWithAnEmptyList()
{
    FixtureServer site;
    site.AddHeldPage("/held.html", "<a href=\"next.html\">", "</a>");
    DialogHarness window;
    window.TypeUrl(QString::fromStdString(site.Url("/held.html")));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE(site.RequestCount("/held.html"), 1);
    QCOMPARE(StockCount.load(), 0);

    window.Click(IDOK);
    QVERIFY(window.Dialog().isVisible());
    window.Click(IDC_START_SEARCH);
    QCOMPARE(g_searching.load(), 0);
    QCOMPARE(window.Messages(), std::vector<std::string>{searchingText});

    site.ReleaseHeld();
    QTRY_COMPARE(SearchThreadAlive(), 0);
    QCOMPARE(site.RequestCount("/next.html"), 0);
    window.Click(IDOK);
    QVERIFY(!window.Dialog().isVisible());
    QCOMPARE(window.Dialog().result(), int(QDialog::Accepted));
}

void WindowCommandsTest::playWithNothingSelected()
{
    DialogHarness window;
    AddFoundSong(window, "http://a.example/a.mid", "A");
    window.Click(IDC_PLAY);
    QTRY_VERIFY(PlaybackIdle());
    QTRY_COMPARE(window.Messages(), std::vector<std::string>{nothingSelectedText});   // a box the thread did not wait on
    QVERIFY(LoggedOperations(window.MidiLogPath().toStdString()).empty());
}

void WindowCommandsTest::selectionChangeStopsPlaybackAndPlayStops()
{
    DialogHarness window;
    AddFoundSong(window, "http://a.example/a.mid", "A");
    AddFoundSong(window, "http://a.example/b.mid", "B");
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0000_a.midを演奏中です。"));

    window.Select(IDC_FOUND_LIST, 1);   // returns once the play thread has stopped
    QVERIFY(PlaybackIdle());
    QCOMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0000_a.midを演奏中です。"));
    QCOMPARE(LoggedOperations(window.MidiLogPath().toStdString()).back(), std::string("close"));

    window.Click(IDC_PLAY);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0001_b.midを演奏中です。"));
    window.Click(IDC_PLAY);
    QVERIFY(PlaybackIdle());
    QCOMPARE(window.Text(IDC_PLAY_STATUS), Utf8("演奏を停止しました。"));
    QVERIFY(window.Messages().empty());
}

// A page held back keeps a transfer in progress: ending the window must abort it, and
// the song found before is saved and catalogued in full.
static void EndDuringSearch(bool escape)
{
    FixtureServer site;
    site.AddPage("/midi/index.html",
                 "<a href=\"song.mid\">Song</a> <a href=\"held.html\">more</a>");
    site.AddPage("/midi/song.mid", FixtureSongBytes(), 200, "audio/midi");
    site.AddHeldPage("/midi/held.html", "<html>", "</html>");
    DialogHarness window;
    window.TypeUrl(QString::fromStdString(site.Url("/midi/index.html")));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE(site.RequestCount("/midi/held.html"), 1);

    if (escape)
        QTest::keyClick(&window.Dialog(), Qt::Key_Escape);
    else
        QVERIFY(window.Dialog().close());
    QVERIFY(!window.Dialog().isVisible());
    QCOMPARE(g_searching.load(), 0);
    QCOMPARE(SearchThreadAlive(), 0);
    QCOMPARE(StockCount.load(), 0);

    QFile catalogue(QDir(window.Directory()).filePath(QStringLiteral("DownloadList.txt")));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    QCOMPARE(catalogue.readAll().count('\n'), 1);
    QFile song(QDir(window.Directory()).filePath(QStringLiteral("0000_song.mid")));
    QVERIFY(song.open(QIODevice::ReadOnly));
    QCOMPARE(song.readAll().toStdString(), FixtureSongBytes());
}

void WindowCommandsTest::closeButtonDuringSearch()
{
    EndDuringSearch(false);
}

void WindowCommandsTest::escapeDuringSearch()
{
    EndDuringSearch(true);
}

void WindowCommandsTest::closingDuringPlaybackClosesTheDeviceFirst()
{
    DialogHarness window;
    AddFoundSong(window, "http://a.example/a.mid", "A");
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0000_a.midを演奏中です。"));
    QTRY_VERIFY(LoggedOperations(window.MidiLogPath().toStdString()).size() > 4);

    QVERIFY(window.Dialog().close());
    QVERIFY(PlaybackIdle());
    QCOMPARE(FoundCount.load(), 0);
    const std::vector<std::string> operations = LoggedOperations(window.MidiLogPath().toStdString());
    QCOMPARE(operations.back(), std::string("close"));
    QCOMPARE(operations.front(), std::string("open"));
}

// The synth without its SoundFont: the first song ends playback with one box that says
// which output failed, why, and how to choose another.
void WindowCommandsTest::playWithoutAnOutputEndsWithOneMessage()
{
    DialogHarness window;
    qputenv("TUNEHOUND_MIDI_OUT", "synth");
    qputenv("TUNEHOUND_SOUNDFONT", "/nonexistent/none.sf2");
    AddFoundSong(window, "http://a.example/a.mid", "A");
    AddFoundSong(window, "http://a.example/b.mid", "B");
    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_VERIFY(PlaybackIdle());
    QCOMPARE(window.Text(IDC_PLAY_STATUS), Utf8("0000_a.midを演奏中です。"));
    QTRY_COMPARE(window.Messages().size(), std::size_t(1));
    const QString said = QString::fromStdString(window.Messages().front());
    QVERIFY2(said.startsWith(Utf8("MIDI出力「synth」を開けません：SoundFont「/nonexistent/none.sf2」がありません。")),
             qPrintable(said));
    for (const char* choice : {"TUNEHOUND_MIDI_OUT", "TUNEHOUND_SOUNDFONT", "tunehound-cli render"})
        QVERIFY2(said.contains(QLatin1String(choice)), choice);

    window.Click(IDC_PLAY);   // a new start tries again, and says so again
    QTRY_COMPARE(window.Messages().size(), std::size_t(2));
    QTRY_VERIFY(PlaybackIdle());
}

TUNEHOUND_TEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
