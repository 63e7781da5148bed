// Server passwords in the desktop keyring through the Secret Service API.
// Each server has up to two items, told apart by the "kind" attribute
// ("rcon", "join"). Nothing here unlocks a collection or answers a prompt:
// a keyring that would ask the user is treated as absent.
#include "storage/PasswordStoreBackends.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libsecret/secret.h>
#include <mutex>

namespace {

// Reads, stores and clears server passwords through libsecret, offered to callers as a single
// PasswordKeyring object. Answers() probes the session bus and then the default collection, and
// keeps the result. Read() and Update() do not consult it, so asking first is up to the caller.
// Reading merges the items found for a game into the caller's map; updating makes two
// store-or-clear calls per server, one for each kind. A failing item does not stop the rest, it
// only turns the result false.
constexpr const char* kSecretsBusName = "org.freedesktop.secrets";
// Bounds only the wait for the bus's reply; connecting and the libsecret calls are not covered by
// it.
constexpr int kProbeTimeoutMs = 1000;
// Both kind texts are saved as item attributes and compared on reading, so changing one would
// orphan the items already stored.
constexpr const char* kKindRcon = "rcon";
constexpr const char* kKindJoin = "join";

const SecretSchema* Schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s;
        // Zeroing leaves a null name after the fourth attribute, which is where libsecret stops
        // reading the list.
        std::memset(&s, 0, sizeof(s));
        s.name = "org.valtorin.ServerPassword";
        // With no flags set, searches match the schema name too, so renaming the schema would hide
        // existing items.
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"game", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
        s.attributes[1] = {"address", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
        s.attributes[3] = {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

// Asks the bus itself, without starting a service, whether a keyring runs.
bool SecretsNameHasOwner()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false; // without it GLib would try to launch a bus
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kProbeTimeoutMs, nullptr, &error);
    // A gboolean rather than a bool, because g_variant_get writes a whole int for "b". It stays
    // FALSE when no reply came.
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_clear_error(&error);
    g_object_unref(bus);
    return owned;
}

// Storing into a locked or missing default collection would make the keyring prompt.
bool DefaultCollectionUnlocked()
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // Clearing also resets the pointer to null, as the next call needs for reporting its own
    // error.
    g_clear_error(&error);
    if (!service)
        return false;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(service);
    if (!collection)
        return false;
    bool unlocked = !secret_collection_get_locked(collection);
    g_object_unref(collection);
    return unlocked;
}

// The text belongs to the table and is null when the attribute is absent.
const char* Attribute(GHashTable* attributes, const char* name)
{
    return static_cast<const char*>(g_hash_table_lookup(attributes, name));
}

// Integer attributes come back as decimal text, and the whole text must be the number: "27960" is
// accepted, "27960x" stops at the x and is refused.
bool ParsePort(const char* text, int& port)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    port = static_cast<int>(value);
    return true;
}

// Reads one search result into `out`; false when its secret stays locked.
bool ReadItem(SecretRetrievable* item, GamePasswords& out)
{
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    const char* address = Attribute(attributes, "address");
    const char* kind = Attribute(attributes, "kind");
    int port = 0;
    // An item lacking one of these attributes is passed over and still counts as success.
    bool usable = address && *address && kind && ParsePort(Attribute(attributes, "port"), port);
    bool ok = true;
    if (usable) {
        GError* error = nullptr;
        SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
        const char* text = value ? secret_value_get_text(value) : nullptr;
        if (text && *text) {
            // The rcon and join items of one server share this key, so the second one read
            // completes the entry the first one made.
            SERVER_PASSWORDS& entry = out[{address, port}];
            if (std::strcmp(kind, kKindRcon) == 0)
                entry.rcon = text;
            else if (std::strcmp(kind, kKindJoin) == 0)
                entry.join = text;
        }
        // Only a secret that could not be retrieved is a failure; an empty one adds nothing and
        // still returns true.
        ok = value != nullptr;
        if (value)
            secret_value_unref(value);
        g_clear_error(&error);
    }
    // `address` and `kind` point into this table, so it is released only after their last use.
    g_hash_table_unref(attributes);
    return ok;
}

// An empty password deletes the item of that kind; any other text is stored under the same four
// attributes.
bool StoreOrClear(int game, const PasswordKey& key, const char* kind, const std::string& password)
{
    GError* error = nullptr;
    const char* address = key.first.c_str();
    // Goes through variable arguments, where libsecret reads a plain int for an integer attribute.
    int port = key.second;
    if (password.empty()) {
        // FALSE without an error only means there was nothing to clear.
        secret_password_clear_sync(Schema(), nullptr, &error, "game", game, "address", address,
                                   "port", port, "kind", kind, nullptr);
    } else {
        std::string label = std::string("Valtorin ") + kind + " password for " + key.first +
                            ":" + std::to_string(port);
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   password.c_str(), nullptr, &error, "game", game, "address",
                                   address, "port", port, "kind", kind, nullptr);
    }
    bool ok = error == nullptr;
    g_clear_error(&error);
    return ok;
}

bool ReadGameItems(int game, GamePasswords& out)
{
    GError* error = nullptr;
    // Giving only the game matches every server and both kinds. SECRET_SEARCH_ALL lifts the usual
    // limit of one result.
    GList* items = secret_password_search_sync(
        Schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error, "game", game, nullptr);
    bool ok = error == nullptr;
    g_clear_error(&error);
    // ReadItem stands left of && so that it still runs after an earlier item failed.
    for (GList* node = items; node; node = node->next)
        ok = ReadItem(static_cast<SecretRetrievable*>(node->data), out) && ok;
    g_list_free_full(items, g_object_unref);
    return ok;
}

class DesktopKeyring final : public PasswordKeyring {
public:
    // The bus probe costs a round trip; the answer holds for the session.
    bool Answers() override
    {
        // Concurrent first callers wait for one probe. The bus check comes first because libsecret
        // calls could themselves get the service started.
        std::call_once(m_probed,
                       [this] { m_answers = SecretsNameHasOwner() && DefaultCollectionUnlocked(); });
        return m_answers;
    }

    bool Read(int game, GamePasswords& out) override { return ReadGameItems(game, out); }

    // Each change states both passwords of a server: with only rcon set, a stored join item is
    // cleared.
    bool Update(int game, const GamePasswords& changes) override
    {
        bool ok = true;
        for (const auto& [key, passwords] : changes) {
            ok = StoreOrClear(game, key, kKindRcon, passwords.rcon) && ok;
            ok = StoreOrClear(game, key, kKindJoin, passwords.join) && ok;
        }
        return ok;
    }

private:
    std::once_flag m_probed;
    bool m_answers = false;
};

} // namespace

PasswordKeyring& SecretServiceKeyring()
{
    // Created on first use and shared by all callers, so they also share one probe result.
    static DesktopKeyring keyring;
    return keyring;
}
