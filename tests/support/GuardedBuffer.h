#pragma once
// A read-only copy of some bytes placed so that the last byte is the last one
// before an inaccessible page: a parser that reads even one byte past the end
// crashes at once, with or without a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

class GuardedBuffer {
public:
    GuardedBuffer(const void* bytes, size_t size);
    explicit GuardedBuffer(std::string_view bytes) : GuardedBuffer(bytes.data(), bytes.size()) {}
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    const char* data() const { return m_data; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(m_data); }
    size_t size() const { return m_size; }
    const char* end() const { return m_data + m_size; }

private:
    void* m_mapping = nullptr;
    size_t m_mappingSize = 0;
    const char* m_data = nullptr;
    size_t m_size = 0;
};
