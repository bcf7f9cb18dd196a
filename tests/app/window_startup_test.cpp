// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it opens: template 102's controls, captions and start-up state, the
// about box behind the background menu, the help page, and a start without the toolkit's
// Japanese.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "harness/DialogHarness.h"
#include "support/TempDirectory.h"

namespace {

struct Expected {
    int id;
    int x, y, width, height;   // dialog units
    const char* text;          // as shown at start-up
};

// Template order, which is also the tab order. The seed's controls lie 17 units down,
// under the filter's row, and the player's row below them.
const Expected mainControls[] = {
    {IDOK, 210, 277, 80, 20, "終了"},
    {IDC_START_SEARCH, 5, 257, 225, 15, "探索開始/終了"},
    {IDC_PAGE_TEXT, 5, 22, 155, 185, ""},
    {IDC_STATUS, 80, 212, 390, 12, ""},
    {IDC_FILTER_LABEL, 245, 5, 70, 10, "絞り込み"},
    {IDC_FILTER_EDIT, 320, 5, 150, 12, ""},
    {IDC_FOUND_LIST, 320, 22, 150, 170, ""},
    {IDC_STOCK_LIST, 165, 22, 150, 170, ""},
    {IDC_STOCK_COUNT, 240, 197, 75, 12, ""},
    {IDC_URL_EDIT, 5, 237, 160, 15, "http://"},
    {IDC_ADD_URL, 170, 237, 60, 15, "URL追加"},
    {IDC_STATUS_LABEL, 5, 212, 70, 10, "状態"},
    {IDC_STOCK_LABEL, 165, 197, 70, 10, "蓄積数"},
    {IDC_FOUND_LABEL, 320, 197, 70, 10, "発見数"},
    {IDC_FOUND_COUNT, 395, 197, 75, 12, ""},
    {IDC_PLAY, 245, 257, 225, 15, "選択ファイルの演奏"},
    {IDC_PLAY_STATUS, 245, 237, 225, 15, ""},
    {IDC_HELP_BUTTON, 405, 277, 65, 20, "ヘルプ"},
    {IDC_CHECK_URL, 5, 227, 120, 10, "URLのチェック"},
    {IDC_PREVIOUS, 5, 302, 55, 15, "前の曲"},
    {IDC_PAUSE, 65, 302, 55, 15, "一時停止"},
    {IDC_NEXT, 125, 302, 55, 15, "次の曲"},
    {IDC_POSITION, 185, 302, 215, 15, ""},
    {IDC_PLAY_TIME, 405, 304, 65, 10, "0:00 / 0:00"},
};

bool IsStatic(int id)
{
    return id == IDC_STATUS_LABEL || id == IDC_STOCK_LABEL || id == IDC_FOUND_LABEL || id == IDC_FILTER_LABEL ||
           id == IDC_PLAY_TIME;
}

// Dialog units of a font: its Latin letters' rounded average width, and its height.
QSize BaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QRect InPixels(int x, int y, int width, int height, QSize units)
{
    auto scale = [](int value, int unit, int divisor) { return (value * unit + divisor / 2) / divisor; };
    return QRect(scale(x, units.width(), 4), scale(y, units.height(), 8), scale(width, units.width(), 4),
                 scale(height, units.height(), 8));
}

}  // namespace

class WindowStartUpTest : public QObject {
    Q_OBJECT

private slots:
    void startUpState();
    void layoutAndTabOrder();
    void plainTextEverywhere();
    void returnInPageTextStaysReturnInUrlEditQuits();
    void aboutItemOpensAboutBox();
    void startsWithoutTheToolkitsJapanese();
    void helpOpensThePageOrSaysWhereItIs_data();
    void helpOpensThePageOrSaysWhereItIs();
};

void WindowStartUpTest::startUpState()
{
    DialogHarness window;
    QVERIFY(window.Dialog().windowTitle().startsWith(QString::fromUtf8("Tunehound Ver 1.1 — ")));   // window_folder_test
    for (const Expected& control : mainControls)
        QCOMPARE(window.Text(control.id), QString::fromUtf8(control.text));
    QVERIFY(window.ControlAs<QCheckBox>(IDC_CHECK_URL)->isChecked());
    QVERIFY(window.Lines(IDC_FOUND_LIST).isEmpty());
    QVERIFY(window.Lines(IDC_STOCK_LIST).isEmpty());
    QVERIFY(window.ControlAs<QPushButton>(IDOK)->isDefault());
    QVERIFY(!window.Dialog().windowIcon().isNull());
    QCOMPARE(window.Dialog().font().pointSize(), 9);
    QCOMPARE(window.Dialog().font().family(), QApplication::font().family());
    QVERIFY(window.Messages().empty());
}

void WindowStartUpTest::layoutAndTabOrder()
{
    DialogHarness window;
    const QSize units = BaseUnits(window.Dialog().font());
    QCOMPARE(window.Dialog().size(), InPixels(0, 0, 494, 323, units).size());
    for (const Expected& control : mainControls) {
        QWidget* widget = window.Control(control.id);
        QVERIFY2(widget, qPrintable(QString::number(control.id)));
        QCOMPARE(widget->geometry(), InPixels(control.x, control.y, control.width, control.height, units));
        QCOMPARE(widget->focusPolicy() != Qt::NoFocus, !IsStatic(control.id));
    }

    QList<int> tabOrder;
    QWidget* widget = window.Control(IDOK);
    do {
        const QVariant id = widget->property(ControlIdProperty);
        if (id.isValid() && widget->focusPolicy() & Qt::TabFocus)
            tabOrder << id.toInt();
        widget = widget->nextInFocusChain();
    } while (widget != window.Control(IDOK));
    QList<int> expected;
    for (const Expected& control : mainControls)
        if (!IsStatic(control.id))
            expected << control.id;
    QCOMPARE(tabOrder, expected);
}

// Page texts may hold anything; no control may take it for markup.
void WindowStartUpTest::plainTextEverywhere()
{
    DialogHarness window;
    const std::string markup = "<b>bold</b> &amp; <a href=\"x\">link</a>";
    Window& port = window.Dialog().Port();
    port.SetText(IDC_STATUS, markup);
    port.SetText(IDC_PAGE_TEXT, markup);
    port.AddListLine(IDC_FOUND_LIST, markup);
    port.AddListLine(IDC_STOCK_LIST, markup);
    const QString shown = QString::fromStdString(markup);
    QCOMPARE(window.Text(IDC_STATUS), shown);
    QCOMPARE(window.Text(IDC_PAGE_TEXT), shown);
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList{shown});
    QCOMPARE(window.Lines(IDC_STOCK_LIST), QStringList{shown});
    for (QLabel* label : window.Dialog().findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// The page text accepts Return; elsewhere Return presses the default button, Quit.
void WindowStartUpTest::returnInPageTextStaysReturnInUrlEditQuits()
{
    DialogHarness window;
    QTest::keyClick(window.Control(IDC_PAGE_TEXT), Qt::Key_Return);
    QVERIFY(window.Dialog().isVisible());
    QTest::keyClick(window.Control(IDC_URL_EDIT), Qt::Key_Return);
    QVERIFY(!window.Dialog().isVisible());
    QCOMPARE(window.Dialog().result(), int(QDialog::Accepted));
}

void WindowStartUpTest::aboutItemOpensAboutBox()
{
    DialogHarness window;
    QMenu* menu = window.RightClickBackground();
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    QCOMPARE(items.size(), 6);
    QCOMPARE(items[0]->text(), QString::fromUtf8("演奏の設定…"));   // sound_settings_test opens it
    QCOMPARE(items[1]->text(), QString::fromUtf8("探索の設定…"));   // search_settings_test
    QCOMPARE(items[2]->text(), QString::fromUtf8("保存先を開く"));   // window_folder_test
    QCOMPARE(items[3]->text(), QString::fromUtf8("探索リストを空にする"));   // window_restart_test
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5]->text(), QString::fromUtf8("Tunehound のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
    menu->hide();

    QString caption, version, okText, fontFamily;
    bool iconShown = false;
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        QVERIFY(about && about != &window.Dialog());
        caption = about->windowTitle();
        fontFamily = QFontInfo(about->font()).family();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (label->pixmap().isNull())
                version = label->text();
            else
                iconShown = true;
        }
        QPushButton* ok = about->findChild<QPushButton*>();
        okText = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    items[5]->trigger();
    QCOMPARE(caption, QString::fromUtf8("Tunehoundのﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(version, QStringLiteral("Tunehound Version 1.1"));
    QCOMPARE(okText, QStringLiteral("OK"));
    QVERIFY(iconShown);
    QCOMPARE(fontFamily, QStringLiteral("IPAPGothic"));
    QVERIFY(window.Dialog().isVisible());
    QCOMPARE(window.Text(IDC_URL_EDIT), QStringLiteral("http://"));
}

// The help page goes to the desktop's launcher, xdg-open, which may open it, find no
// browser for it (and end with its status 3), or not be installed at all.
void WindowStartUpTest::helpOpensThePageOrSaysWhereItIs_data()
{
    QTest::addColumn<QByteArray>("launcher");   // the script installed as xdg-open; none if empty
    QTest::newRow("opened") << QByteArray(
        "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/url\" && /bin/mv \"${0%/*}/url\" \"${0%/*}/opened\"\n");
    QTest::newRow("no browser") << QByteArray(
        "#!/bin/sh\necho 'xdg-open: no method available for opening the page' >&2\nexit 3\n");
    QTest::newRow("no launcher") << QByteArray();
}

void WindowStartUpTest::helpOpensThePageOrSaysWhereItIs()
{
    QFETCH(QByteArray, launcher);
    DialogHarness window;
    const QDir bin(window.Directory() + QStringLiteral("/bin"));
    QVERIFY(bin.mkpath(QStringLiteral(".")));
    if (!launcher.isEmpty()) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(launcher);
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    window.Click(IDC_HELP_BUTTON);
    qputenv("PATH", path);

    QString page;
    if (launcher.contains("opened")) {
        QFile opened(bin.filePath(QStringLiteral("opened")));
        QTRY_VERIFY(opened.exists());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QUrl url(QString::fromUtf8(opened.readAll()));
        QCOMPARE(url.fragment(), QStringLiteral("topic100"));
        page = url.toLocalFile();
        QTest::qWait(200);   // time for the launcher's end to be seen
        QVERIFY(window.Messages().empty());
    } else {
        QTRY_COMPARE(window.Messages().size(), size_t(1));
        const QString text = QString::fromStdString(window.Messages().front());
        const QString said = QString::fromUtf8("ヘルプを表示するブラウザを起動できませんでした。\nヘルプのファイル: ");
        QVERIFY2(text.startsWith(said), qPrintable(text));
        page = text.mid(said.size());
    }
    QFile help(page);
    QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(page));
    const QString html = QString::fromUtf8(help.readAll());
    QVERIFY(html.contains(QStringLiteral("id=\"topic100\"")));
    QVERIFY(html.contains(QStringLiteral("lang=\"ja\"")));
}

// The toolkit's Japanese (qt6-translations-l10n) is only recommended: without it the program
// starts all the same, its own texts Japanese and the toolkit's English, and says what is
// missing. Qt reads where its translations are from a qt.conf beside the program.
void WindowStartUpTest::startsWithoutTheToolkitsJapanese()
{
    TempDirectory place;
    const QDir folder(QString::fromStdString(place.Path()));
    QVERIFY(folder.mkpath(QStringLiteral("translations")));
    const QString program = folder.filePath(QStringLiteral("tunehound"));
    QVERIFY(QFile::copy(QStringLiteral(TUNEHOUND_WINDOW), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile conf(folder.filePath(QStringLiteral("qt.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[Paths]\nPlugins=" + QFile::encodeName(QLibraryInfo::path(QLibraryInfo::PluginsPath)) +
               "\nTranslations=" + QFile::encodeName(folder.filePath(QStringLiteral("translations"))) + "\n");
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));

    QProcess help;
    help.setProcessEnvironment(environment);
    help.start(program, {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(20000));
    QCOMPARE(help.exitCode(), 0);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    QVERIFY2(usage.startsWith(QStringLiteral("Usage: ")), qPrintable(usage));
    QVERIFY2(usage.contains(QString::fromUtf8("DIRに保存します（なければ作成します）。")), qPrintable(usage));

    QProcess window;
    window.setProcessEnvironment(environment);
    window.setWorkingDirectory(folder.path());
    window.start(program, {});
    QVERIFY(window.waitForStarted());
    const bool stillOpen = !window.waitForFinished(2000);
    window.kill();
    window.waitForFinished();
    const QByteArray said = window.readAllStandardError();
    QVERIFY2(stillOpen, said.constData());
    QVERIFY2(said.contains("qtbase_ja.qm, package qt6-translations-l10n"), said.constData());
}

TUNEHOUND_TEST_MAIN(WindowStartUpTest)
#include "window_startup_test.moc"
