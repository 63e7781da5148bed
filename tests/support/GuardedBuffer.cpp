/*
 * Maps whole pages plus one guard page and pushes the copy up against the guard.
 */
#include "support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

GuardedBuffer::GuardedBuffer(const void* bytes, size_t size) : m_size(size)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up: with 4096-byte pages, 5000 bytes need 2, so the guard starts at 8192 and the data
    // at 3192. Size 0 leaves just the guard.
    const size_t dataPages = (size + page - 1) / page;
    m_mappingSize = (dataPages + 1) * page;
    m_mapping = ::mmap(nullptr, m_mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m_mapping == MAP_FAILED)
        throw std::runtime_error("mmap failed");
    char* guard = static_cast<char*>(m_mapping) + dataPages * page;
    char* data = guard - size;
    if (size)
        std::memcpy(data, bytes, size);
    if (::mprotect(guard, page, PROT_NONE) != 0 ||
        (dataPages && ::mprotect(m_mapping, dataPages * page, PROT_READ) != 0)) {
        ::munmap(m_mapping, m_mappingSize);
        // A throwing constructor skips the destructor, hence the unmapping above.
        throw std::runtime_error("mprotect failed");
    }
    m_data = data;
}

GuardedBuffer::~GuardedBuffer()
{
    ::munmap(m_mapping, m_mappingSize);
}
