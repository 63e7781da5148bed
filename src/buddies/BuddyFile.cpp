/*
 * Moves buddies between a vector and a file of fixed-size records, one record buffer at a time;
 * the record functions know the field layout, and only whole-file handling is done here.
 */
#include "buddies/BuddyFile.h"

#include "core/EventLog.h"
#include "platform/AtomicFile.h"
#include "platform/UserFileRead.h"

#include <cstring>
#include <string_view>

bool ReadBuddyFile(const std::string& path, std::vector<BUDDY_INFO>& out)
{
    // 16,384 buddies (9 MiB): far more than anyone keeps track of.
    constexpr size_t kMaxBuddyBytes = 16384 * BUDDY_RECORD_SIZE;
    std::string bytes;
    UserFileRead read = ReadUserFile(path, kMaxBuddyBytes, bytes);
    if (read.status == UserFileStatus::Missing)
        return false;
    // Refusal is logged but still ends in true, so LoadBuddyList does not go on to the program's
    // folder.
    if (read.Refused())
        LogMessage(LOG_INTERNAL, "Buddy list %s %s", path.c_str(), read.Problem().c_str());
    uint8_t record[BUDDY_RECORD_SIZE];
    // Stops at the last whole record: 1,200 bytes give two buddies and leave 48 bytes unread.
    for (std::string_view rest = bytes; rest.size() >= sizeof record; rest.remove_prefix(sizeof record)) {
        std::memcpy(record, rest.data(), sizeof record);
        out.push_back(ReadBuddyRecord(record));
    }
    return true;
}

bool WriteBuddyFile(const std::string& path, const std::vector<BUDDY_INFO>& buddies)
{
    std::string bytes;
    bytes.reserve(buddies.size() * BUDDY_RECORD_SIZE);
    uint8_t record[BUDDY_RECORD_SIZE];
    for (const BUDDY_INFO& buddy : buddies) {
        WriteBuddyRecord(buddy, record);
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    return WriteFileAtomically(path, bytes);
}
