/*
 * Binds one desktop-wide key over D-Bus and runs a callback when the portal reports it pressed.
 * Bind checks that the interface exists, creates a session and then binds the shortcut inside it;
 * both steps go through Request, which turns the portal's later Response signal into a plain
 * return value. After that, Activated signals reach OnActivated, which needs a running event loop.
 * The session path in m_session ties these steps together and is what the destructor closes.
 */
#include "ui/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString kService = "org.freedesktop.portal.Desktop";
const QString kPath = "/org/freedesktop/portal/desktop";
const QString kInterface = "org.freedesktop.portal.GlobalShortcuts";
const QString kShortcutId = "minimizer";
// The compositor may show the user a dialog before binding.
constexpr int kAnswerTimeoutMs = 30000;

// Travels as one D-Bus structure, id first and then the properties; both operators below must keep
// that order.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const ShortcutEntry& entry)
{
    out.beginStructure();
    out << entry.id << entry.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ShortcutEntry& entry)
{
    in.beginStructure();
    in >> entry.id >> entry.properties;
    in.endStructure();
    return in;
}

} // namespace

// Must stand at global scope and before the first use as a metatype, which is why the unnamed
// namespace is closed and reopened around it.
Q_DECLARE_METATYPE(ShortcutEntry)

namespace {

// Our own answer object's path, known before the call (the portal's
// convention), so no Response can slip by before we listen.
QString RequestPath(const QDBusConnection& bus, const QString& token)
{
    // A bus name of ":1.42" becomes "1_42", so with token "valtorin2" the path ends in
    // "/request/1_42/valtorin2".
    QString sender = bus.baseService().mid(1);
    sender.replace('.', '_');
    return kPath + "/request/" + sender + "/" + token;
}

QString NextToken()
{
    // One counter serves sessions and requests: the first Bind takes valtorin1 for its session,
    // then valtorin2 and valtorin3 for its two requests.
    static int counter = 0;
    return QString("valtorin%1").arg(++counter);
}

// Catches one Response signal of a request.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    bool answered = false;
    // Starts as a failure, since only 0 is read as success.
    uint code = 2;
    QVariantMap results;
    QEventLoop loop;

public slots:
    void OnResponse(uint response, const QVariantMap& answer)
    {
        answered = true;
        code = response;
        results = answer;
        loop.quit();
    }
};

} // namespace

PortalShortcut::PortalShortcut(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // QtDBus needs both types registered before it can write the shortcut list that Bind sends.
    qDBusRegisterMetaType<ShortcutEntry>();
    qDBusRegisterMetaType<QList<ShortcutEntry>>();
}

PortalShortcut::~PortalShortcut()
{
    if (!m_session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(kService, m_session,
                                                  "org.freedesktop.portal.Session", "Close"),
                   QDBus::NoBlock);
}

QString PortalShortcut::Trigger(int modifiers, char key)
{
    // Modifiers 3 with key 'Z' give "CTRL+ALT+z"; the order of the parts is fixed here.
    QStringList parts;
    if (modifiers & 2)
        parts << "CTRL";
    if (modifiers & 1)
        parts << "ALT";
    if (modifiers & 4)
        parts << "SHIFT";
    if (modifiers & 8)
        parts << "LOGO";
    // The key by its keysym name: the letter itself, in lower case.
    parts << QString(QChar(key)).toLower();
    return parts.join('+');
}

bool PortalShortcut::Offered()
{
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << kInterface << QString("version");
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
    // An error reply, or no reply within five seconds, counts as not offered. The version number
    // itself is not used.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool PortalShortcut::Request(const QString& method, QList<QVariant> arguments, QVariantMap options,
                             QVariantMap& results)
{
    const QString token = NextToken();
    options.insert("handle_token", token);
    arguments << options;

    ResponseCatcher catcher;
    const QString expected = RequestPath(m_bus, token);
    m_bus.connect(kService, expected, "org.freedesktop.portal.Request", "Response", &catcher,
                  SLOT(OnResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    const QDBusReply<QDBusObjectPath> handle = m_bus.call(call, QDBus::Block, 5000);
    if (!handle.isValid())
        return false;
    // Older portals chose their own path.
    if (handle.value().path() != expected)
        m_bus.connect(kService, handle.value().path(), "org.freedesktop.portal.Request",
                      "Response", &catcher, SLOT(OnResponse(uint, QVariantMap)));
    // quit() has no effect on a loop that is not running, so an answer that is already here must
    // skip exec().
    if (!catcher.answered) {
        // Tied to the loop object, the timer cannot fire once Request has returned.
        QTimer::singleShot(kAnswerTimeoutMs, &catcher.loop, &QEventLoop::quit);
        catcher.loop.exec();
    }
    m_bus.disconnect(kService, expected, "org.freedesktop.portal.Request", "Response", &catcher,
                     SLOT(OnResponse(uint, QVariantMap)));
    m_bus.disconnect(kService, handle.value().path(), "org.freedesktop.portal.Request",
                     "Response", &catcher, SLOT(OnResponse(uint, QVariantMap)));
    results = catcher.results;
    // After a timeout answered is still false and results is empty.
    return catcher.answered && catcher.code == 0;
}

bool PortalShortcut::Bind(int modifiers, char key, const std::function<void()>& action)
{
    if (!m_bus.isConnected() || !Offered())
        return false;
    QVariantMap results;
    if (!Request("CreateSession", {}, {{"session_handle_token", NextToken()}}, results))
        return false;
    // A text in the Response, though the portal's own type for handles is a path.
    const QVariant handle = results.value("session_handle");
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                      : handle.toString();
    // A Response without the handle also ends here, because a missing value converts to an empty
    // text.
    if (m_session.isEmpty())
        return false;

    const QList<ShortcutEntry> shortcuts{
        {kShortcutId,
         {{"description", QString("Hide or show the game (minimizer)")},
          {"preferred_trigger", Trigger(modifiers, key)}}}};
    // The action is set and the signal connected before binding, so a key press reported while
    // Request still waits is not lost.
    m_action = action;
    m_bus.connect(kService, kPath, kInterface, "Activated", this,
                  SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // Wrapping the session as QDBusObjectPath sends it as a D-Bus path, not as text. Request
    // appends the options map as the last argument.
    if (!Request("BindShortcuts",
                 {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
                  QString()},
                 {}, results)) {
        // Without an action OnActivated ignores the signal; the session stays in m_session until
        // the destructor closes it.
        m_action = nullptr;
        return false;
    }
    return true;
}

void PortalShortcut::OnActivated(const QDBusObjectPath& session, const QString& id,
                                 qulonglong /*timestamp*/, const QVariantMap& /*options*/)
{
    if (session.path() == m_session && id == kShortcutId && m_action)
        m_action();
}

#include "PortalShortcut.moc"
