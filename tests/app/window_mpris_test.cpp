// SPDX-License-Identifier: GPL-3.0-or-later
// The window's MPRIS 2 service, over a private session bus (CTest runs this test under
// dbus-run-session), from a client connection of its own as a desktop's media keys or
// playerctl would reach it: who it is, its methods, and the signals after each change.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include "harness/DialogHarness.h"
#include "playback/PlayLoop.h"
#include "support/SmfBytes.h"

namespace {

const QString service = QStringLiteral("org.mpris.MediaPlayer2.tunehound");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A note held for 30 s at division 480, 120 beats a minute.
SmfBytes LongSong()
{
    return SmfFile(0, 480, {Join({{0x00, 0x90, 0x3C, 0x64}, VarLen(960UL * 30), {0x80, 0x3C, 0x40}, EndOfTrack})});
}

// Nested maps come as D-Bus arguments; the rest as their values.
QVariant Plain(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    if (value.canConvert<QDBusVariant>())
        return Plain(value.value<QDBusVariant>().variant());
    return value;
}

}  // namespace

// What the client hears: each PropertiesChanged's changed properties, each Seeked.
class Listener : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;

public slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != playerInterface)
            return;
        QVariantMap plain;
        for (auto property = changed.cbegin(); property != changed.cend(); ++property)
            plain.insert(property.key(), Plain(property.value()));
        changes << plain;
    }
    void Seeked(qlonglong position) { seeks << position; }
};

class WindowMprisTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theServiceNamesItselfAndRaisesTheWindow();
    void methodsSteerThePlayerAndSignalsTellOfEachChange();

private:
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& arguments = {});
    QVariant Property(const QString& interface, const QString& name);
    // The changes heard since count that hold key.
    QList<QVariantMap> ChangesWith(int count, const QString& key) const;

    QDBusConnection client_{QStringLiteral("none")};
    Listener listener_;
};

void WindowMprisTest::init()
{
    client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QVERIFY2(client_.isConnected(), "no session bus: run under dbus-run-session");
    QVERIFY(client_.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), &listener_,
                            SLOT(PropertiesChanged(QString, QVariantMap, QStringList))));
    QVERIFY(client_.connect(service, path, playerInterface, QStringLiteral("Seeked"), &listener_,
                            SLOT(Seeked(qlonglong))));
}

void WindowMprisTest::cleanup()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

QDBusMessage WindowMprisTest::Call(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return client_.call(call, QDBus::BlockWithGui);
}

QVariant WindowMprisTest::Property(const QString& interface, const QString& name)
{
    const QDBusMessage reply = Call(propertiesInterface, QStringLiteral("Get"), {interface, name});
    return reply.arguments().isEmpty() ? QVariant() : Plain(reply.arguments().front());
}

QList<QVariantMap> WindowMprisTest::ChangesWith(int count, const QString& key) const
{
    QList<QVariantMap> found;
    for (int index = count; index < listener_.changes.size(); ++index)
        if (listener_.changes[index].contains(key))
            found << listener_.changes[index];
    return found;
}

void WindowMprisTest::theServiceNamesItselfAndRaisesTheWindow()
{
    DialogHarness window;
    QTRY_VERIFY(client_.interface()->isServiceRegistered(service));
    const QDBusMessage all = Call(propertiesInterface, QStringLiteral("GetAll"), {rootInterface});
    QCOMPARE(all.type(), QDBusMessage::ReplyMessage);
    const QVariantMap root = qdbus_cast<QVariantMap>(all.arguments().front().value<QDBusArgument>());
    QCOMPARE(root.value(QStringLiteral("Identity")).toString(), QStringLiteral("Tunehound"));
    QCOMPARE(root.value(QStringLiteral("DesktopEntry")).toString(), QStringLiteral("tunehound"));
    QCOMPARE(root.value(QStringLiteral("CanRaise")).toBool(), true);
    QCOMPARE(root.value(QStringLiteral("CanQuit")).toBool(), false);
    QCOMPARE(root.value(QStringLiteral("HasTrackList")).toBool(), false);
    QCOMPARE(Property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(Property(playerInterface, QStringLiteral("CanControl")).toBool(), true);

    window.Dialog().hide();
    Call(rootInterface, QStringLiteral("Raise"));
    QTRY_VERIFY(window.Dialog().isVisible());
}

// Each change is told once with the properties that changed only; a jump is told by
// Seeked; positions and lengths are in microseconds.
void WindowMprisTest::methodsSteerThePlayerAndSignalsTellOfEachChange()
{
    DialogHarness window;
    for (const char* name : {"A", "B", "C"})
        window.AddFoundSong(std::string("http://a.example/") + name + ".mid", name, LongSong());
    QTRY_VERIFY(client_.interface()->isServiceRegistered(service));
    window.Select(IDC_FOUND_LIST, 1);

    int heard = listener_.changes.size();
    Call(playerInterface, QStringLiteral("Play"));
    QTRY_COMPARE(Property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QTRY_VERIFY(!ChangesWith(heard, QStringLiteral("PlaybackStatus")).isEmpty());
    QTRY_VERIFY(!ChangesWith(heard, QStringLiteral("Metadata")).isEmpty());
    QTRY_COMPARE(ChangesWith(heard, QStringLiteral("Metadata"))
                     .back()
                     .value(QStringLiteral("Metadata"))
                     .toMap()
                     .value(QStringLiteral("mpris:length"))
                     .toLongLong(),
                 30000000LL);
    const QVariantMap metadata = Property(playerInterface, QStringLiteral("Metadata")).toMap();
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/tunehound/track/1"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("B"));
    QCOMPARE(QUrl(metadata.value(QStringLiteral("xesam:url")).toString()).toLocalFile(),
             window.Directory() + QStringLiteral("/0001_B.mid"));
    for (const QVariantMap& change : listener_.changes.mid(heard))
        QVERIFY(!change.contains(QStringLiteral("Volume")));

    heard = listener_.changes.size();
    Call(playerInterface, QStringLiteral("Next"));
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), QString::fromUtf8("0002_C.midを演奏中です。"));
    QTRY_VERIFY(!ChangesWith(heard, QStringLiteral("Metadata")).isEmpty());
    QVERIFY(ChangesWith(heard, QStringLiteral("PlaybackStatus")).isEmpty());

    heard = listener_.changes.size();
    Call(playerInterface, QStringLiteral("Pause"));
    QTRY_COMPARE(ChangesWith(heard, QStringLiteral("PlaybackStatus")).size(), 1);
    QCOMPARE(ChangesWith(heard, QStringLiteral("PlaybackStatus")).front(),
             (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));
    heard = listener_.changes.size();
    QTest::qWait(500);   // while nothing changes, nothing is told
    QCOMPARE(listener_.changes.size(), heard);
    Call(playerInterface, QStringLiteral("PlayPause"));
    QTRY_COMPARE(Property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));

    const qlonglong before = Property(playerInterface, QStringLiteral("Position")).toLongLong();
    Call(playerInterface, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(5000000))});
    QTRY_COMPARE(listener_.seeks.size(), 1);
    QVERIFY2(listener_.seeks.front() >= before + 5000000 && listener_.seeks.front() < before + 5500000,
             qPrintable(QString::number(listener_.seeks.front())));
    QVERIFY(Property(playerInterface, QStringLiteral("Position")).toLongLong() >= before + 5000000);

    const QDBusObjectPath track(QStringLiteral("/org/tunehound/track/2"));
    Call(playerInterface, QStringLiteral("SetPosition"),
         {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tunehound/track/1"))),
          QVariant::fromValue(qlonglong(1000000))});   // a track not playing: nothing
    Call(playerInterface, QStringLiteral("SetPosition"), {QVariant::fromValue(track), QVariant::fromValue(qlonglong(1000000))});
    QTRY_COMPARE(listener_.seeks.size(), 2);
    QVERIFY2(listener_.seeks.back() >= 1000000 && listener_.seeks.back() < 1300000,
             qPrintable(QString::number(listener_.seeks.back())));

    heard = listener_.changes.size();
    Call(propertiesInterface, QStringLiteral("Set"),
         {playerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.5))});
    QTRY_COMPARE(ChangesWith(heard, QStringLiteral("Volume")).size(), 1);
    QCOMPARE(ChangesWith(heard, QStringLiteral("Volume")).front().value(QStringLiteral("Volume")).toDouble(), 0.5);
    QSettings kept(window.SettingsFilePath(), QSettings::IniFormat);
    QCOMPARE(kept.value(QStringLiteral("sound/gain")).toDouble(), 0.5);   // 200 % of the default

    Call(playerInterface, QStringLiteral("Stop"));
    QTRY_COMPARE(Property(playerInterface, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(window.Text(IDC_PLAY_STATUS), QString::fromUtf8("演奏を停止しました。"));

    window.ControlAs<QListWidget>(IDC_FOUND_LIST)->clearSelection();
    Call(playerInterface, QStringLiteral("Play"));   // nothing selected: the first shown
    QTRY_COMPARE(window.Text(IDC_PLAY_STATUS), QString::fromUtf8("0000_A.midを演奏中です。"));
    Call(playerInterface, QStringLiteral("Stop"));
    QTRY_VERIFY(g_playThreadRunning.load() == 0);
    QVERIFY(window.Messages().empty());
}

TUNEHOUND_TEST_MAIN(WindowMprisTest)
#include "window_mpris_test.moc"
