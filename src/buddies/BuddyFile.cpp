#include "buddies/BuddyFile.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <memory>

bool ReadBuddyFile(const std::string& path, std::vector<BUDDY_INFO>& out)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    uint8_t record[BUDDY_RECORD_SIZE];
    while (std::fread(record, 1, sizeof record, file.get()) == sizeof record)
        out.push_back(ReadBuddyRecord(record));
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
