// SPDX-License-Identifier: GPL-3.0-or-later
// The real window driven as a user would, against a small web site on 127.0.0.1: add the
// site's URL, search it, play the first find through the log MIDI backend, stop, quit.
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

#include "harness/DialogHarness.h"
#include "support/FixtureServer.h"
#include "support/PlaybackSupport.h"

namespace {

// The index page is in Shift-JIS and says so; its song's link text is 曲 (0x8B 0xC8).
const char indexPage[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
    "</head><body><a href=\"song.mid\">\x8B\xC8</a> <a href=\"more.html\">more</a></body></html>";
const char morePage[] = "<html><body><a href=\"tune.mid\">Tune</a></body></html>";

bool Contains(const std::vector<std::string>& operations, const std::string& operation)
{
    return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

bool HasNoteOn(const std::vector<std::string>& operations)
{
    return std::any_of(operations.begin(), operations.end(),
                       [](const std::string& operation) { return operation.rfind("short 90 3c", 0) == 0; });
}

}  // namespace

class WindowEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void searchPlayStopQuit();
};

void WindowEndToEndTest::searchPlayStopQuit()
{
    FixtureServer site;
    site.AddPage("/midi/index.html", indexPage);
    site.AddPage("/midi/more.html", morePage);
    site.AddPage("/midi/song.mid", FixtureSongBytes(), 200, "audio/midi");
    site.AddPage("/midi/tune.mid", FixtureSongBytes(0x40), 200, "audio/midi");
    DialogHarness window;
    const std::string index = site.Url("/midi/index.html");

    window.TypeUrl(QString::fromStdString(index));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE_WITH_TIMEOUT(window.Text(IDC_STATUS), QString::fromUtf8("URLを全て処理しました。"), 20000);
    QCOMPARE(window.Lines(IDC_FOUND_LIST), (QStringList{QString::fromUtf8("曲"), QStringLiteral("Tune")}));
    QCOMPARE(window.Text(IDC_FOUND_COUNT), QStringLiteral("2"));

    window.Select(IDC_FOUND_LIST, 0);
    window.Click(IDC_PLAY);
    QTRY_VERIFY(window.Text(IDC_PLAY_STATUS).endsWith(QString::fromUtf8("を演奏中です。")));
    const std::string log = window.MidiLogPath().toStdString();
    QTRY_VERIFY(HasNoteOn(LoggedOperations(log)));
    window.Click(IDC_PLAY);
    QCOMPARE(window.Text(IDC_PLAY_STATUS), QString::fromUtf8("演奏を停止しました。"));
    const std::vector<std::string> operations = LoggedOperations(log);
    QVERIFY(Contains(operations, "long f0 7e 7f 09 01 f7"));
    QCOMPARE(operations.back(), std::string("close"));

    window.Click(IDOK);
    QVERIFY(!window.Dialog().isVisible());
    QCOMPARE(window.Dialog().result(), int(QDialog::Accepted));
    QVERIFY(window.Messages().empty());

    const QDir directory(window.Directory());
    QFile catalogue(directory.filePath(QStringLiteral("DownloadList.txt")));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    QCOMPARE(catalogue.readAll().toStdString(),
             "0000,曲," + site.Url("/midi/song.mid") + "\r\n" +   // in UTF-8 from a Shift_JIS page
             "0001,Tune," + site.Url("/midi/tune.mid") + "\r\n");
    const std::pair<const char*, std::string> songs[] = {{"0000_song.mid", FixtureSongBytes()},
                                                         {"0001_tune.mid", FixtureSongBytes(0x40)}};
    for (const auto& [name, bytes] : songs) {
        QFile song(directory.filePath(QString::fromLatin1(name)));
        QVERIFY(song.open(QIODevice::ReadOnly));
        QCOMPARE(song.readAll().toStdString(), bytes);
    }
}

TUNEHOUND_TEST_MAIN(WindowEndToEndTest)
#include "window_end_to_end_test.moc"
