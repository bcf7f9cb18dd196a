// SPDX-License-Identifier: GPL-3.0-or-later
// The window port under the real dialog: writes from worker threads shown together and in
// order, reads and message boxes that find them shown, message boxes that hold their
// worker, the wait that keeps serving workers, and decoding for display.
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/qt/DisplayText.h"
#include "crawler/CrawlLists.h"
#include "harness/DialogHarness.h"

namespace {

// 日本 in each encoding, with the page's own declaration where it needs one.
const std::string utf8Page = "<html>\xE6\x97\xA5\xE6\x9C\xAC</html>";
const std::string shiftJisPage =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\x93\xFA\x96\x7B";
const std::string eucJpPage = "<meta charset='EUC-JP'>\xC6\xFC\xCB\xDC";

// Waits up to five seconds for ready() without serving any event of this thread.
bool HeldUntil(const std::function<bool()>& ready)
{
    for (int waited = 0; waited < 5000 && !ready(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ready();
}

// Writes text from a worker thread; true when the write returned while this thread served
// nothing. A write that waits for this thread is served afterwards, so the test fails
// cleanly rather than hangs.
bool WrittenFromAWorker(int control, const std::string& text)
{
    std::atomic<bool> written{false};
    std::thread worker([&] {
        ActiveWindow().SetText(control, text);
        written = true;
    });
    const bool returned = HeldUntil([&] { return written.load(); });
    while (!written)
        QCoreApplication::processEvents();
    worker.join();
    return returned;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace

class WindowPortTest : public QObject {
    Q_OBJECT

private slots:
    void decodesForDisplayOnly_data();
    void decodesForDisplayOnly();
    void pageTextAndTitlesShownDecodedStoredUnchanged();
    void workerWritesDoNotWaitReadsFindThemShown();
    void aBoxFindsTheLatestWritesShownAndOnlyTheLastPageRendered();
    void aWindowThreadWriteOutranksAnEarlierWorkerWrite();
    void listRefreshesReachTheListBoxAsOneChange();
    void aWriteWaitingWhenTheDialogEndsReachesNoDestroyedPort();
    void workerMessageBoxHoldsWorkerUntilDismissed();
    void waitOnWindowThreadServesWorkers();
    void closeDuringWaitIsDeferred();
    void waitServesWorkersAfterTheApplicationIsToldToExit();
};

void WindowPortTest::decodesForDisplayOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString nihon = QString::fromUtf8("日本");
    QTest::newRow("utf-8") << QByteArray::fromStdString(utf8Page) << QStringLiteral("<html>%1</html>").arg(nihon);
    QTest::newRow("shift-jis declared") << QByteArray::fromStdString(shiftJisPage)
                                        << QString::fromLatin1(shiftJisPage.substr(0, shiftJisPage.size() - 4).c_str()) + nihon;
    QTest::newRow("euc-jp declared") << QByteArray::fromStdString(eucJpPage)
                                     << QStringLiteral("<meta charset='EUC-JP'>") + nihon;
    // 0x87 0x40 is a CP932 extension (circled 1) that plain Shift-JIS lacks.
    QTest::newRow("cp932 extension") << QByteArray("<meta charset=sjis>\x87\x40")
                                     << QString::fromUtf8("<meta charset=sjis>①");
    QTest::newRow("undeclared falls back to latin-1") << QByteArray("caf\xE9") << QString::fromUtf8("café");
    QTest::newRow("other declaration falls back to latin-1")
        << QByteArray("<meta charset=\"iso-8859-1\">\x93\xFA") << QString::fromLatin1("<meta charset=\"iso-8859-1\">\x93\xFA");
    QTest::newRow("charset without a value is no declaration")
        << QByteArray("charset is Shift_JIS \x93\xFA") << QString::fromLatin1("charset is Shift_JIS \x93\xFA");
    QTest::newRow("valid utf-8 wins over a declaration")
        << QByteArray("<meta charset=shift_jis>\xE6\x97\xA5") << QString::fromUtf8("<meta charset=shift_jis>日");
}

void WindowPortTest::decodesForDisplayOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const std::string page = bytes.toStdString();
    QCOMPARE(DecodeForDisplay(page, JapaneseCharsetOf(page)), shown);
}

// Titles arrive without a declaration of their own: they are decoded as the page that
// holds them. Reading a control back gives the bytes that were written.
void WindowPortTest::pageTextAndTitlesShownDecodedStoredUnchanged()
{
    DialogHarness window;
    Window& port = window.Dialog().Port();
    port.SetText(IDC_PAGE_TEXT, shiftJisPage + "\r\nnext line");
    port.AddListLine(IDC_FOUND_LIST, "\x8B\xC8");   // 曲 in Shift-JIS
    QVERIFY(window.Text(IDC_PAGE_TEXT).endsWith(QString::fromUtf8("日本\nnext line")));
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList{QString::fromUtf8("曲")});
    QCOMPARE(port.GetText(IDC_PAGE_TEXT), shiftJisPage + "\r\nnext line");

    port.SetText(IDC_PAGE_TEXT, eucJpPage);
    port.AddListLine(IDC_FOUND_LIST, "\xB6\xCA");   // 曲 in EUC-JP
    QCOMPARE(window.Lines(IDC_FOUND_LIST).last(), QString::fromUtf8("曲"));
}

void WindowPortTest::workerWritesDoNotWaitReadsFindThemShown()
{
    DialogHarness window;
    std::atomic<int> step{0};
    std::string status;
    int selected = -2;
    bool checked = true;
    std::thread worker([&] {
        Window& port = ActiveWindow();
        port.SetText(IDC_STATUS, "http://a/ の読み込み中です。");
        port.SetText(IDC_STATUS, "http://a/ を読み込みました。");
        port.AddListLine(IDC_FOUND_LIST, "Song");
        step = 1;
        status = port.GetText(IDC_STATUS);
        selected = port.SelectedIndex(IDC_FOUND_LIST);
        port.SetChecked(IDC_CHECK_URL, false);
        checked = port.IsChecked(IDC_CHECK_URL);
        step = 2;
    });
    // While this thread serves nothing, the writes return and the first read waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QCOMPARE(step.load(), 1);
    QTRY_COMPARE(step.load(), 2);
    worker.join();
    QCOMPARE(status, std::string("http://a/ を読み込みました。"));
    QCOMPARE(selected, -1);
    QVERIFY(!checked);
    QCOMPARE(window.Text(IDC_STATUS), QString::fromUtf8("http://a/ を読み込みました。"));
    QCOMPARE(window.Lines(IDC_FOUND_LIST), QStringList{QStringLiteral("Song")});
}

// Writes made while the window's thread is busy are shown together, each control with its
// latest text, before a box the worker raises next; an overwritten page is never decoded.
void WindowPortTest::aBoxFindsTheLatestWritesShownAndOnlyTheLastPageRendered()
{
    DialogHarness window;
    QtWindow& port = window.Dialog().Port();
    QStringList pagesRendered;
    auto* page = window.ControlAs<QPlainTextEdit>(IDC_PAGE_TEXT);
    connect(page, &QPlainTextEdit::textChanged, [&] { pagesRendered << page->toPlainText(); });
    QString statusAtBox, pageAtBox, countAtBox;
    QStringList foundAtBox;
    port.SetMessageHook([&](const std::string&) {
        statusAtBox = window.Text(IDC_STATUS);
        pageAtBox = window.Text(IDC_PAGE_TEXT);
        countAtBox = window.Text(IDC_FOUND_COUNT);
        foundAtBox = window.Lines(IDC_FOUND_LIST);
    });
    std::atomic<int> step{0};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            port.SetText(IDC_PAGE_TEXT, "page " + std::to_string(i));
            port.SetText(IDC_STATUS, "status " + std::to_string(i));
            port.AddListLine(IDC_FOUND_LIST, "Song " + std::to_string(i));
            port.SetText(IDC_FOUND_COUNT, std::to_string(i + 1));
        }
        step = 1;
        port.ShowMessage("エラーが起きました。");
        step = 2;
    });
    QVERIFY(HeldUntil([&] { return step.load() == 1; }));
    QTRY_COMPARE(step.load(), 2);
    worker.join();
    QCOMPARE(statusAtBox, QStringLiteral("status 4"));
    QCOMPARE(pageAtBox, QStringLiteral("page 4"));
    QCOMPARE(countAtBox, QStringLiteral("5"));
    QCOMPARE(foundAtBox, (QStringList{QStringLiteral("Song 0"), QStringLiteral("Song 1"), QStringLiteral("Song 2"),
                                      QStringLiteral("Song 3"), QStringLiteral("Song 4")}));
    pagesRendered.removeDuplicates();
    QCOMPARE(pagesRendered, QStringList{QStringLiteral("page 4")});
}

// A write on the window's thread is newer than a worker's write still waiting to be shown.
void WindowPortTest::aWindowThreadWriteOutranksAnEarlierWorkerWrite()
{
    DialogHarness window;
    QVERIFY(WrittenFromAWorker(IDC_PLAY_STATUS, "0000_a.midを演奏中です。"));
    window.Dialog().Port().SetText(IDC_PLAY_STATUS, "演奏を停止しました。");
    QTest::qWait(5 * QtWindow::ShowMilliseconds);
    QCOMPARE(window.Text(IDC_PLAY_STATUS), QString::fromUtf8("演奏を停止しました。"));
}

// The search's refresh of the stock list: one insertion and one redraw of the list box,
// and a second refresh before it is shown only replaces the first.
void WindowPortTest::listRefreshesReachTheListBoxAsOneChange()
{
    DialogHarness window;
    auto* list = window.ControlAs<QListWidget>(IDC_STOCK_LIST);
    int insertions = 0;
    connect(list->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    PaintCounter paints(list->viewport());
    for (int i = 0; i < 251; ++i)
        AppendStock(("http://a.example/" + std::to_string(i)).c_str(), 0);
    std::atomic<bool> refreshed{false};
    std::thread search([&] {
        RefreshLists();
        TakeNextUrl();
        RefreshLists();
        refreshed = true;
    });
    QTRY_VERIFY(refreshed);
    search.join();
    QTRY_COMPARE(window.Text(IDC_STOCK_COUNT), QStringLiteral("250"));
    QTest::qWait(5 * QtWindow::ShowMilliseconds);
    const QStringList lines = window.Lines(IDC_STOCK_LIST);
    QCOMPARE(lines.size(), 200);
    QCOMPARE(lines.first(), QStringLiteral("http://a.example/1"));
    QCOMPARE(lines.last(), QStringLiteral("http://a.example/200"));
    QCOMPARE(insertions, 1);
    QCOMPARE(paints.count, 1);
}

// A write still waiting when the dialog ends is shown as it ends, or dropped: never
// delivered to a port that is gone.
void WindowPortTest::aWriteWaitingWhenTheDialogEndsReachesNoDestroyedPort()
{
    auto window = std::make_unique<DialogHarness>();
    QVERIFY(WrittenFromAWorker(IDC_STATUS, "停止しました。"));
    window.reset();
    QTest::qWait(5 * QtWindow::ShowMilliseconds);
}

void WindowPortTest::workerMessageBoxHoldsWorkerUntilDismissed()
{
    DialogHarness window;
    window.Dialog().Port().SetMessageHook(nullptr);   // the real box
    std::atomic<int> returned{0};
    std::thread worker([&] {
        ActiveWindow().ShowMessage("演奏するファイルが選択されていません。");
        returned = 1;
    });
    // The box runs its own loop on this thread: look at it from inside that loop.
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    bool onTop = false;
    int returnedWhileShown = -1;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        text = box->text();
        format = box->textFormat();
        modality = box->windowModality();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QTest::qWait(200);
        returnedWhileShown = returned.load();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start(10);
    QTRY_COMPARE(returned.load(), 1);
    QCOMPARE(text, QString::fromUtf8("演奏するファイルが選択されていません。"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(modality, Qt::ApplicationModal);
    QVERIFY(onTop);
    QCOMPARE(returnedWhileShown, 0);
    worker.join();
}

// The window's own thread waits for a worker that needs the window to get there.
void WindowPortTest::waitOnWindowThreadServesWorkers()
{
    DialogHarness window;
    QtWindow& port = window.Dialog().Port();
    bool waitCursorShown = false;
    port.SetMessageHook([&](const std::string&) {
        waitCursorShown = QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    std::atomic<int> finished{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            ActiveWindow().SetText(IDC_PLAY_STATUS, std::to_string(i));
            ActiveWindow().SelectedIndex(IDC_FOUND_LIST);
        }
        ActiveWindow().ShowMessage("エラーが起きました。");
        finished = 1;
    });
    port.WaitUntil([&] { return finished.load() == 1; }, 100);
    worker.join();
    QCOMPARE(window.Text(IDC_PLAY_STATUS), QStringLiteral("49"));
    QVERIFY(waitCursorShown);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!port.IsWaiting());
}

void WindowPortTest::closeDuringWaitIsDeferred()
{
    DialogHarness window;
    QtWindow& port = window.Dialog().Port();
    bool closed = true;
    int polls = 0;
    port.WaitUntil([&] {
        if (++polls == 2)
            closed = window.Dialog().close();
        return polls >= 3;
    }, 10);
    QVERIFY(!closed);
    QVERIFY(window.Dialog().isVisible());
    QVERIFY(window.Dialog().close());
}

// Shutdown may come through the application's own exit, which ends every event loop at
// once; the wait for the workers must go on serving them all the same.
void WindowPortTest::waitServesWorkersAfterTheApplicationIsToldToExit()
{
    DialogHarness window;
    QCoreApplication::exit(0);
    std::atomic<int> finished{0};
    std::thread worker([&] {
        ActiveWindow().SetText(IDC_STATUS, "停止しました。");
        finished = 1;
    });
    window.Dialog().Port().WaitUntil([&] { return finished.load() == 1; }, 100);
    worker.join();
    QCOMPARE(window.Text(IDC_STATUS), QString::fromUtf8("停止しました。"));
}

TUNEHOUND_TEST_MAIN(WindowPortTest)
#include "window_port_test.moc"
