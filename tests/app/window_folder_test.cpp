// SPDX-License-Identifier: GPL-3.0-or-later
// The window's folder: chosen on its command line (-C DIR, --directory DIR, --music-folder),
// shown in its title, and opened in the file manager from the background's menu.
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/qt/WindowArguments.h"
#include "harness/DialogHarness.h"
#include "support/TempDirectory.h"

namespace {

using Action = WindowArguments::Action;

// Writes script as the xdg-open found first on PATH, in bin; none when script is empty.
bool InstallLauncher(const QDir& bin, const QByteArray& script)
{
    if (!bin.mkpath(QStringLiteral(".")))
        return false;
    if (script.isEmpty())
        return true;
    QFile file(bin.filePath(QStringLiteral("xdg-open")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QAction* MenuItem(QMenu* menu, const char* text)
{
    for (QAction* item : menu->actions())
        if (item->text() == QString::fromUtf8(text))
            return item;
    return nullptr;
}

}  // namespace

class WindowFolderTest : public QObject {
    Q_OBJECT

private slots:
    void titleShowsTheFolderWithTheHomeAsTilde_data();
    void titleShowsTheFolderWithTheHomeAsTilde();
    void openFolderItemOpensItOrSaysWhereItIs_data();
    void openFolderItemOpensItOrSaysWhereItIs();
    void commandLineNamesTheFolder_data();
    void commandLineNamesTheFolder();
    void musicFolderIsTunehoundInTheDesktopsMusicFolder();
    void foldersAreEnteredInTurnOrRefusedWithABox();
};

void WindowFolderTest::titleShowsTheFolderWithTheHomeAsTilde_data()
{
    QTest::addColumn<QString>("home");    // relative to the window's folder
    QTest::addColumn<QString>("shown");   // the folder as the title shows it; "*" for the full path
    QTest::newRow("elsewhere") << QStringLiteral("elsewhere") << QStringLiteral("*");
    QTest::newRow("inside the home") << QStringLiteral("..") << QStringLiteral("~/*");
    QTest::newRow("the home itself") << QStringLiteral(".") << QStringLiteral("~");
    QTest::newRow("a home whose name begins the folder's") << QStringLiteral("*cut") << QStringLiteral("*");
}

void WindowFolderTest::titleShowsTheFolderWithTheHomeAsTilde()
{
    QFETCH(QString, home);
    QFETCH(QString, shown);
    QString folder;
    DialogHarness window([&] {
        folder = QDir::currentPath();
        const QString name = QDir(folder).dirName();
        if (home == QStringLiteral("*cut"))
            home = folder.chopped(2);
        else
            home = QDir::cleanPath(folder + QLatin1Char('/') + home);
        qputenv("HOME", QFile::encodeName(home));
        shown = shown == QStringLiteral("~/*") ? QStringLiteral("~/") + name : shown.replace(QLatin1Char('*'), folder);
    });
    QCOMPARE(window.Dialog().windowTitle(), QString::fromUtf8("Tunehound Ver 1.1 — ") + shown);
}

// xdg-open may start a file manager, find none (its status 3), or not be installed at all.
void WindowFolderTest::openFolderItemOpensItOrSaysWhereItIs_data()
{
    QTest::addColumn<QByteArray>("launcher");
    QTest::newRow("opened") << QByteArray(
        "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/url\" && /bin/mv \"${0%/*}/url\" \"${0%/*}/opened\"\n");
    QTest::newRow("no file manager") << QByteArray(
        "#!/bin/sh\necho 'xdg-open: no method available for opening the folder' >&2\nexit 3\n");
    QTest::newRow("no launcher") << QByteArray();
}

void WindowFolderTest::openFolderItemOpensItOrSaysWhereItIs()
{
    QFETCH(QByteArray, launcher);
    DialogHarness window;
    QMenu* menu = window.RightClickBackground();
    QVERIFY(menu);
    QStringList items;
    for (QAction* item : menu->actions())
        items << item->text();
    const int soundSettings = items.indexOf(QString::fromUtf8("演奏の設定…"));
    const int openFolder = items.indexOf(QString::fromUtf8("保存先を開く"));
    QVERIFY2(soundSettings >= 0 && openFolder > soundSettings, qPrintable(items.join(QLatin1Char('|'))));
    const int searchSettings = items.indexOf(QString::fromUtf8("探索の設定…"));
    QVERIFY(openFolder > searchSettings);
    menu->hide();

    const QDir bin(window.Directory() + QStringLiteral("/bin"));
    QVERIFY(InstallLauncher(bin, launcher));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    MenuItem(menu, "保存先を開く")->trigger();
    qputenv("PATH", path);

    if (launcher.contains("opened")) {
        QFile opened(bin.filePath(QStringLiteral("opened")));
        QTRY_VERIFY(opened.exists());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(QUrl(QString::fromUtf8(opened.readAll())).toLocalFile(), window.Directory());
        QTest::qWait(200);   // time for the launcher's end to be seen
        QVERIFY(window.Messages().empty());
    } else {
        QTRY_COMPARE(window.Messages().size(), size_t(1));
        QCOMPARE(QString::fromStdString(window.Messages().front()),
                 QString::fromUtf8("保存先を表示するファイルマネージャを起動できませんでした。\n保存先のディレクトリ: ") +
                     window.Directory());
    }
}

void WindowFolderTest::commandLineNamesTheFolder_data()
{
    QTest::addColumn<QStringList>("arguments");   // after the program's name
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("text");            // what the output begins with
    auto add = [](const char* name, QStringList arguments, Action action, QStringList folders, const char* text,
                  QStringList files = {}) {
        QTest::newRow(name) << arguments << int(action) << folders << files << QString::fromUtf8(text);
    };
    const QString here = QDir::currentPath() + QLatin1Char('/');
    add("no option: the current directory", {}, Action::Run, {}, "");
    add("-C DIR", {"-C", "songs"}, Action::Run, {"songs"}, "");
    add("-CDIR", {"-Csongs"}, Action::Run, {"songs"}, "");
    add("--directory DIR", {"--directory", "/tmp/songs"}, Action::Run, {"/tmp/songs"}, "");
    add("--directory=DIR", {"--directory=a b"}, Action::Run, {"a b"}, "");
    add("each in turn", {"-C", "a", "--directory", "b"}, Action::Run, {"a", "b"}, "");
    add("--version", {"--version"}, Action::ShowVersion, {}, "Tunehound Ver 1.1\n");
    add("--help", {"-C", "x", "--help"}, Action::ShowHelp, {}, "使い方:");
    add("-h", {"-h"}, Action::ShowHelp, {}, "使い方:");
    add("-C without DIR", {"-C"}, Action::Refuse, {}, "tunehound: '-C' の後の値が欠けています。\n");
    add("an unknown option", {"--folder", "x"}, Action::Refuse, {}, "tunehound: 'folder' は未知のオプションです。\n");
    add("--version=VALUE", {"--version=2"}, Action::Refuse, {}, "tunehound: '--version' の後が予期せぬ値です。\n");
    add("a file", {"song.mid"}, Action::Run, {}, "", {here + QStringLiteral("song.mid")});
    add("files after a folder, taken from where the program starts", {"-C", "x", "a b.mid", "/tmp/c.mid", "d/e.mid"},
        Action::Run, {"x"}, "",
        {here + QStringLiteral("a b.mid"), QStringLiteral("/tmp/c.mid"), here + QStringLiteral("d/e.mid")});
    add("both kinds", {"--music-folder", "-C", "x"}, Action::Refuse, {},
        "tunehound: --music-folder と --directory は一緒に使えません。\n");
}

void WindowFolderTest::commandLineNamesTheFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    const WindowArguments parsed = ParseWindowArguments(QStringList{QStringLiteral("tunehound")} + arguments);
    QCOMPARE(int(parsed.action), action);
    QCOMPARE(parsed.folders, folders);
    QCOMPARE(parsed.files, files);
    QCOMPARE(parsed.text.left(text.size()), text);
    // A refusal is followed by the usage.
    if (parsed.action == Action::ShowHelp || parsed.action == Action::Refuse)
        for (const char* option : {"--directory <DIR>", "--music-folder", "--version", "[FILE…]"})
            QVERIFY2(parsed.text.contains(QString::fromUtf8(option)), option);
}

// The desktop's music folder is XDG_MUSIC_DIR in user-dirs.dirs, else ~/Music.
void WindowFolderTest::musicFolderIsTunehoundInTheDesktopsMusicFolder()
{
    DialogHarness window;
    const QString home = window.Directory() + QStringLiteral("/home");
    const QString config = window.Directory() + QStringLiteral("/xdg");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QStringList musicFolder = {QStringLiteral("tunehound"), QStringLiteral("--music-folder")};
    QCOMPARE(ParseWindowArguments(musicFolder).folders, QStringList{home + QStringLiteral("/Music/Tunehound")});

    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/\xe9\x9f\xb3\xe6\xa5\xbd\"\n");   // 音楽
    dirs.close();
    const WindowArguments parsed = ParseWindowArguments(musicFolder);
    QCOMPARE(parsed.action, Action::Run);
    QCOMPARE(parsed.folders, QStringList{home + QString::fromUtf8("/音楽/Tunehound")});

    // xdg-user-dirs names the home for a music folder the user removed: never used itself.
    QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dirs.write("XDG_MUSIC_DIR=\"$HOME/\"\n");
    dirs.close();
    const QStringList folders = ParseWindowArguments(musicFolder).folders;
    QCOMPARE(folders.size(), 1);
    QVERIFY2(folders.front() != home && folders.front().endsWith(QStringLiteral("/Tunehound")), qPrintable(folders.front()));
}

// What main() does with the folders the command line names, before the dialog is made.
void WindowFolderTest::foldersAreEnteredInTurnOrRefusedWithABox()
{
    TempDirectory start;
    auto* app = static_cast<CTunehoundApp*>(QCoreApplication::instance());
    QVERIFY(app->EnterCollectionFolders({QStringLiteral("new"), QStringLiteral("deeper")}));
    QCOMPARE(QDir::currentPath(), QString::fromStdString(start.File("new/deeper")));

    const QString tooLong = QString(300, QLatin1Char('x'));
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QVERIFY(!app->EnterCollectionFolders({QStringLiteral("other"), tooLong + QStringLiteral("/sub")}));
    QVERIFY2(shown.endsWith(QString::fromUtf8("のパスが255バイトより長いため使えません。")), qPrintable(shown));
    QCOMPARE(QDir::currentPath(), QString::fromStdString(start.File("new/deeper/other")));
    QVERIFY(QDir::current().isEmpty());
}

TUNEHOUND_TEST_MAIN(WindowFolderTest)
#include "window_folder_test.moc"
