#include "replication/Core/Message.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/String.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TextFormat.h"

#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Replication {

namespace {
void Reverse(uint8* bytes, uint32 width) {
    for (uint32 i = 0; i < width / 2; ++i) {
        const uint8 t = bytes[i];
        bytes[i] = bytes[width - 1 - i];
        bytes[width - 1 - i] = t;
    }
}

bool ValidWidth(uint32 width) { return width == 1 || width == 2 || width == 4 || width == 8; }

// Characters before the first zero among the first n bytes (n without one).
// Found first, so that the widening after it runs without a test per byte;
// eight bytes a step where SSE2 is there (the layer's texts are short, and a
// call of the C library's search costs more than the search).
[[gnu::always_inline]] inline uint32 NarrowTextLength(const char* bytes, uint32 n) {
    uint32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        const uint32 zeros = static_cast<uint32>(_mm_movemask_epi8(_mm_cmpeq_epi8(eight, zero))) & 0xFFu;
        if (zeros) return i + static_cast<uint32>(__builtin_ctz(zeros));
    }
#endif
    for (; i < n; ++i)
        if (!bytes[i]) return i;
    return n;
}

// The 8-bit text among the first n bytes, up to its first zero, widened
// into text in one pass; gives its length. Nothing past the text's end is
// written. Eight characters a step where SSE2 is there (a byte store into
// the text could otherwise change the bytes still to be read, which keeps
// the compiler's own loop to one character a step).
[[gnu::always_inline]] inline uint32 WidenTextToZero(WChar* text, const char* bytes, uint32 n) {
    uint32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(eight, zero)) & 0xFF) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + i), _mm_unpacklo_epi8(eight, zero));
    }
#endif
    for (; i < n && bytes[i]; ++i) text[i] = WideChar(bytes[i]);
    return i;
}
// The text's characters, up to its first zero or n characters, narrowed
// into bytes in one pass; gives the count narrowed. A character past 8 bits
// becomes the default character. Eight a step where SSE2 is there.
uint32 NarrowTextToZero(uint8* bytes, const WChar* text, uint32 n) {
    uint32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i fallback = _mm_set1_epi16(kDefaultNarrowChar);
    for (; i + 8 <= n; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(eight, zero))) break;
        const __m128i fits = _mm_cmpeq_epi16(_mm_srli_epi16(eight, 8), zero);
        const __m128i chosen = _mm_or_si128(_mm_and_si128(fits, eight), _mm_andnot_si128(fits, fallback));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(chosen, zero));
    }
#endif
    for (; i < n && text[i]; ++i) bytes[i] = static_cast<uint8>(NarrowChar(text[i]));
    return i;
}
}  // namespace

std::atomic<bool> Message::s_byteSwapping{false};

void Message::SetByteSwapping(bool on) { s_byteSwapping.store(on); }

Message::Message(Buffer* received)
    : m_buffer(received), m_cursor(HeaderSize), m_result(true), m_received(true), m_borrowed(false),
      m_headerStale(false), m_time(0), m_sourceStation(0), m_sourceAddress(nullptr), m_endPoint(nullptr) {
    if (m_buffer) m_buffer->AddRef();
}

void Message::Reset() {
    m_result = Result(true);
    m_cursor = HeaderSize;
    if (m_buffer && !m_borrowed && m_buffer->GetRefCount() == 1) {
        m_buffer->Clear();
    } else {
        // A buffer still shared (a transport may be sending it) or borrowed
        // is left to its other holders.
        if (m_buffer && !m_borrowed) m_buffer->Release();
        m_buffer = Buffer::CreateWithStorage(InitialCapacity);
        m_borrowed = false;
    }
    m_received = false;
    m_headerStale = false;
    StartHeader();
    m_time = Time(0);
}

void Message::Rewind() {
    m_result = Result(true);
    m_cursor = HeaderSize;
}

bool Message::SetCursor(uint32 position) {
    if (!m_buffer || position < HeaderSize || position > m_buffer->GetSize()) return false;
    m_cursor = position;
    return true;
}

void Message::Release() {
    if (m_buffer && !m_borrowed) m_buffer->Release();
    m_buffer = nullptr;
    m_borrowed = false;
    if (m_endPoint) m_endPoint->Release();
    m_endPoint = nullptr;
}

void Message::SetSourceAddress(const SocketAddress* address) {
    MemoryManager::Free(m_sourceAddress);   // a plain value: nothing to destroy
    m_sourceAddress = nullptr;
    if (address) {
        void* place = MemoryManager::Allocate(sizeof(SocketAddress));
        if (place) m_sourceAddress = new (place) SocketAddress(*address);
    }
}

void Message::SetEndPoint(RefCountedObject* endPoint) {
    if (!endPoint) return;
    endPoint->AddRef();
    if (m_endPoint) m_endPoint->Release();
    m_endPoint = endPoint;
}

void Message::SetFailure(uint32 code, const WChar* origin, int32 line) { m_result = Result(code, origin, line); }

// A fresh or cleared buffer: the header is four zeros in either byte order.
void Message::StartHeader() {
    if (m_buffer && m_buffer->GetSize() == 0 && HeaderSize <= m_buffer->GetCapacity())
        std::memset(m_buffer->Extend(HeaderSize), 0, HeaderSize);
    else
        WriteHeader(0);
}

void Message::WriteHeader(uint32 value) const {
    if (!m_buffer) return;
    uint8 bytes[4];
    std::memcpy(bytes, &value, 4);   // the host is little-endian
    if (IsByteSwapping()) Reverse(bytes, 4);
    if (m_buffer->GetSize() >= HeaderSize) std::memcpy(m_buffer->GetData(), bytes, 4);
    else m_buffer->WriteAt(bytes, 4, 0);
}

uint32 Message::GetPayloadLength() const {
    SyncHeader();
    if (!m_buffer || m_buffer->GetSize() < HeaderSize) return 0;
    uint8 bytes[4];
    std::memcpy(bytes, m_buffer->GetData(), 4);
    if (IsByteSwapping()) Reverse(bytes, 4);
    uint32 v;
    std::memcpy(&v, bytes, 4);
    return v;
}

uint32 Message::GetPayloadSize() const {
    return m_buffer && m_buffer->GetSize() >= HeaderSize ? m_buffer->GetSize() - HeaderSize : 0;
}


uint32 Message::GetRemaining() const {
    if (!m_buffer || m_cursor >= m_buffer->GetSize()) return 0;
    return m_buffer->GetSize() - m_cursor;
}

void Message::Advance(uint64 bytes) {
    const uint64 next = static_cast<uint64>(m_cursor) + bytes;
    m_cursor = next > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32>(next);
}

// ---- writing -------------------------------------------------------------------

bool Message::AddData(const void* values, uint32 count, uint32 width) {
    if (!m_buffer) {
        SetFailure(ResultCode::ObjectNotInitialized, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    if (!ValidWidth(width) || (count && !values)) {
        SetFailure(ResultCode::InvalidParameter, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    const uint64 bytes = static_cast<uint64>(count) * width;
    if (bytes + m_buffer->GetSize() > 0xFFFFFFFFull) {
        SetFailure(ResultCode::InsufficientMemory, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    bool ok = true;
    if (width == 1 || !IsByteSwapping()) {
        // Without growth the source cannot move (it may be this message's
        // own bytes), so it is copied straight behind the content.
        const uint32 n = static_cast<uint32>(bytes);
        if (n <= m_buffer->GetCapacity() - m_buffer->GetSize()) {
            if (n) std::memcpy(m_buffer->Extend(n), values, n);
        } else {
            ok = m_buffer->WriteAt(values, n, Buffer::AtEnd);
        }
    } else {
        const uint8* source = static_cast<const uint8*>(values);
        for (uint32 i = 0; i < count && ok; ++i) {
            uint8 element[8];
            std::memcpy(element, source + static_cast<std::size_t>(i) * width, width);
            Reverse(element, width);
            ok = m_buffer->WriteAt(element, width, Buffer::AtEnd);
        }
    }
    if (!ok) {
        SetFailure(ResultCode::InsufficientMemory, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    m_headerStale = true;
    return true;
}

// The count and the text's characters behind the content, the length
// already held to the limit.
bool Message::PutText(const WChar* text, uint32 length) {
    if (!m_buffer) {
        SetFailure(ResultCode::ObjectNotInitialized, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    const uint32 n = length + 1;
    // Count and characters are made room for at once, so a failure leaves
    // no count without its text behind.
    uint8* bytes = m_buffer->Extend(2 + n);
    if (!bytes) {
        SetFailure(ResultCode::InsufficientMemory, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    uint8 count[2];
    const uint16 value = static_cast<uint16>(n);
    std::memcpy(count, &value, 2);
    if (IsByteSwapping()) Reverse(count, 2);
    std::memcpy(bytes, count, 2);
    bytes += 2;
    // Narrowed straight into the message. Characters after an early
    // terminator are sent as zeros, never as whatever the caller's buffer held.
    const uint32 i = NarrowTextToZero(bytes, text, length);
    if (i == length) bytes[i] = 0;   // the usual case: no call for one byte
    else std::memset(bytes + i, 0, n - i);
    m_headerStale = true;
    return true;
}

bool Message::AddCString(const WChar* text, uint32 bufferCharacters, uint32 length) {
    if (!text) return true;
    uint32 limit = bufferCharacters ? bufferCharacters - 1 : 0;
    if (limit > MaxTextCharacters) limit = MaxTextCharacters;
    if (length > limit) {
        SetFailure(ResultCode::DoesNotFit, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    return PutText(text, length);
}

bool Message::AddCString(const WChar* text) {
    if (!text) return true;
    const std::size_t len = TextLength(text);
    if (len > MaxTextCharacters) {
        SetFailure(ResultCode::DoesNotFit, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    return PutText(text, static_cast<uint32>(len));
}

bool Message::AddCString(const WChar* text, uint32 bufferCharacters) {
    if (!text) return true;
    const std::size_t len = TextLength(text);
    if (len > MaxTextCharacters) {
        SetFailure(ResultCode::DoesNotFit, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    return AddCString(text, bufferCharacters, static_cast<uint32>(len));
}

bool Message::AddString(const String& text) {
    if (text.IsNull()) {
        const uint16 zero = 0;
        return AddData(&zero, 1, 2);
    }
    return AddCString(text.CStr());
}

Message& Message::AddBuffer(const Buffer& buffer) {
    AddData(buffer.GetData(), buffer.GetSize(), 1);
    return *this;
}

Message& Message::AddMessage(const Message& other) {
    if (other.m_buffer && other.m_buffer->GetSize() > HeaderSize)
        AddData(other.m_buffer->GetData() + HeaderSize, other.m_buffer->GetSize() - HeaderSize, 1);
    return *this;
}

// ---- reading -------------------------------------------------------------------

bool Message::ExtractData(void* values, uint32 count, uint32 width) {
    if (!m_buffer) {
        SetFailure(ResultCode::ObjectNotInitialized, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    if (!ValidWidth(width) || (count && !values)) {
        SetFailure(ResultCode::InvalidParameter, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    const uint64 bytes = static_cast<uint64>(count) * width;
    if (bytes > GetRemaining()) {
        FailOverflow(bytes);
        return false;
    }
    bool ok = true;
    if (width == 1 || !IsByteSwapping()) {
        if (bytes) std::memcpy(values, m_buffer->GetData() + m_cursor, static_cast<std::size_t>(bytes));
    } else {
        uint8* destination = static_cast<uint8*>(values);
        for (uint32 i = 0; i < count; ++i) {
            uint8* element = destination + static_cast<std::size_t>(i) * width;
            if (!m_buffer->ReadAt(element, width, m_cursor + i * width)) { ok = false; break; }
            Reverse(element, width);
        }
    }
    if (!ok) SetFailure(SystemError::GetLastError(), REPL_SOURCE_FILE, __LINE__);
    Advance(bytes);
    return ok;
}

// Nothing is copied; the cursor still moves so that later fields keep their
// places and fail the same way.
void Message::FailOverflow(uint64 bytes) {
    REPL_SIGNAL(ResultCode::ExtractionOverflow);
    SetFailure(SystemError::GetLastError(), REPL_SOURCE_FILE, __LINE__);
    Advance(bytes);
}

bool Message::ExtractCString(WChar* destination, uint32 destinationCharacters) {
    uint16 n = 0;
    if (!ExtractUInt16(n) || n == 0) return false;
    const char* bytes = TakeCountedBytes(n);
    if (!bytes) return false;
    if (!destination || destinationCharacters == 0) {
        SetFailure(ResultCode::DoesNotFit, REPL_SOURCE_FILE, __LINE__);
        return false;
    }
    const uint32 d = destinationCharacters;
    const uint32 usable = d - 1 < n ? d - 1 : n;   // characters that may be copied
    const uint32 length = WidenTextToZero(destination, bytes, usable);
    destination[length] = 0;
    if (d >= n) return true;
    SetFailure(ResultCode::DoesNotFit, REPL_SOURCE_FILE, __LINE__);
    return false;
}

bool Message::ExtractString(String& destination) {
    uint16 n = 0;
    if (!ExtractUInt16(n)) return false;
    if (n == 0) return true;
    const char* bytes = TakeCountedBytes(n);
    if (!bytes) return false;
    // Widened straight into the destination's one new block: no text in
    // between to make, move and free.
    const uint32 length = NarrowTextLength(bytes, n);
    destination.Reserve(length + 1);
    WChar* text = destination.GetWritableBuffer();
    WidenTextToZero(text, bytes, length);
    text[length] = 0;
    return true;
}

bool Message::ExtractMessage(Message& target) {
    uint32 length = 0;
    if (!ExtractUInt32(length)) return false;
    if (length > GetRemaining()) {
        FailOverflow(length);
        return false;
    }
    const bool ok = length == 0 || target.AddData(m_buffer->GetData() + m_cursor, length, 1);
    Advance(length);
    if (!ok) SetFailure(target.GetResult().GetCode(), REPL_SOURCE_FILE, __LINE__);
    return ok;
}

}  // namespace Replication
