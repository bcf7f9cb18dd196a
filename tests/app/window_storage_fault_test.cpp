// SPDX-License-Identifier: GPL-3.0-or-later
// The real window when its folder stops taking files mid-search: the search stops with
// one box, whatever the songs still linked, and quitting adds none.
#include <unistd.h>

#include <QTest>
#include <cerrno>
#include <cstdio>
#include <string>

#include "collect/StorageFault.h"
#include "collect/WholeFileWrite.h"
#include "harness/DialogHarness.h"
#include "support/FixtureServer.h"

namespace {

constexpr int SongCount = 8;

// The songs' temporary files meet a full disk; the start check's byte still goes in.
ssize_t FullForSongs(int file, const void* bytes, std::size_t length)
{
    char link[64];
    char target[1024] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    const ssize_t size = readlink(link, target, sizeof target - 1);
    const std::string path = size > 0 ? std::string(target, static_cast<std::size_t>(size)) : "";
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".part") == 0) {
        errno = ENOSPC;
        return -1;
    }
    return write(file, bytes, length);
}

}  // namespace

class WindowStorageFaultTest : public QObject {
    Q_OBJECT

private slots:
    void aFullDiskShowsOneBox();
};

void WindowStorageFaultTest::aFullDiskShowsOneBox()
{
    FixtureServer site;
    std::string page;
    for (int i = 0; i < SongCount; ++i) {
        const std::string name = "s" + std::to_string(i) + ".mid";
        site.AddPage("/" + name, FixtureSongBytes(static_cast<unsigned char>(0x30 + i)), 200, "audio/midi");
        page += "<a href=\"" + name + "\">Song</a>\n";
    }
    site.AddPage("/index.html", page);
    DialogHarness window;
    FileWrite.store(FullForSongs);

    window.TypeUrl(QString::fromStdString(site.Url("/index.html")));
    window.Click(IDC_ADD_URL);
    window.Click(IDC_START_SEARCH);
    QTRY_COMPARE_WITH_TIMEOUT(window.Text(IDC_STATUS), QString::fromUtf8("停止しました。"), 20000);
    const std::string expected = "保存先のディレクトリ（" + window.Directory().toStdString() +
                                 "）に書き込めないため、探索を停止しました（No space left on device）。";
    QTRY_COMPARE(window.Messages(), std::vector<std::string>{expected});
    QCOMPARE(window.Lines(IDC_STOCK_LIST).value(0), QString::fromStdString(site.Url("/index.html")));
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList());

    window.Click(IDOK);
    QVERIFY(!window.Dialog().isVisible());
    QCOMPARE(window.Messages().size(), std::size_t(1));
    FileWrite.store(write);
}

TUNEHOUND_TEST_MAIN(WindowStorageFaultTest)
#include "window_storage_fault_test.moc"
