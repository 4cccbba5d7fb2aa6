// printf-style formatting of 16-bit text and the code page conversions.
#include "replication/Core/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Replication {

std::size_t NarrowLength(const char* text) {
    std::size_t n = 0;
    if (text) while (text[n]) ++n;
    return n;
}

int CompareText(const WChar* a, const WChar* b) {
    static const WChar empty[1] = {0};
    if (!a) a = empty;
    if (!b) b = empty;
    while (*a && *a == *b) { ++a; ++b; }
    if (*a == *b) return 0;
    return *a < *b ? -1 : 1;
}

void CopyText(WChar* out, std::size_t capacity, const WChar* text, std::size_t count) {
    if (!out || capacity == 0) return;
    std::size_t i = 0;
    if (text)
        for (; i + 1 < capacity && i < count && text[i]; ++i) out[i] = text[i];
    out[i] = 0;
}

namespace {

struct Sink {
    WChar* out;
    std::size_t capacity;
    std::size_t length;
    void Put(WChar c) {
        if (length + 1 < capacity) out[length++] = c;
    }
    void PutNarrow(const char* s) { for (; *s; ++s) Put(WideChar(*s)); }
    void Pad(int count) { for (int i = 0; i < count; ++i) Put(u' '); }
};

enum class Length { None, HH, H, L, LL, Z, J, T, BigL };

constexpr int MaxFieldWidth = 4096;

}  // namespace

std::size_t AppendTextV(WChar* out, std::size_t capacity, const WChar* format, va_list args) {
    if (!out || capacity == 0) return 0;
    Sink sink{out, capacity, TextLength(out)};
    if (sink.length >= capacity) sink.length = capacity - 1;
    if (!format) { out[sink.length] = 0; return sink.length; }

    for (const WChar* p = format; *p; ++p) {
        if (*p != u'%') { sink.Put(*p); continue; }
        const WChar* start = p;
        ++p;
        if (*p == u'%') { sink.Put(u'%'); continue; }
        // Flags, width, precision and length, rebuilt as a narrow spec.
        char spec[32];
        std::size_t s = 0;
        spec[s++] = '%';
        bool leftAlign = false;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-') leftAlign = true;
            if (s < 8) spec[s++] = static_cast<char>(*p);
            ++p;
        }
        // Widths and precisions are bounded however they are given, so the
        // rebuilt spec always fits its buffer (and -INT_MIN never happens).
        int width = -1;
        if (*p == u'*') {
            const int given = va_arg(args, int);
            if (given < 0) {
                leftAlign = true;
                if (s < 8) spec[s++] = '-';
                width = given < -MaxFieldWidth ? MaxFieldWidth : -given;
            } else {
                width = given > MaxFieldWidth ? MaxFieldWidth : given;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                width = (width < 0 ? 0 : width) * 10 + (*p - u'0');
                if (width > MaxFieldWidth) width = MaxFieldWidth;
                ++p;
            }
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                // A negative precision counts as none, as in C.
                const int given = va_arg(args, int);
                precision = given < 0 ? -1 : (given > MaxFieldWidth ? MaxFieldWidth : given);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    precision = precision * 10 + (*p - u'0');
                    if (precision > MaxFieldWidth) precision = MaxFieldWidth;
                    ++p;
                }
            }
        }
        Length length = Length::None;
        if (*p == u'h') { ++p; length = Length::H; if (*p == u'h') { ++p; length = Length::HH; } }
        else if (*p == u'l') { ++p; length = Length::L; if (*p == u'l') { ++p; length = Length::LL; } }
        else if (*p == u'z') { ++p; length = Length::Z; }
        else if (*p == u'j') { ++p; length = Length::J; }
        else if (*p == u't') { ++p; length = Length::T; }
        else if (*p == u'L') { ++p; length = Length::BigL; }
        if (width >= 0) s += static_cast<std::size_t>(std::snprintf(spec + s, sizeof(spec) - s, "%d", width));
        if (precision >= 0) s += static_cast<std::size_t>(std::snprintf(spec + s, sizeof(spec) - s, ".%d", precision));

        const WChar conv = *p;
        char temp[512];
        temp[0] = 0;
        switch (conv) {
        case u'd': case u'i': {
            long long v;
            switch (length) {
            case Length::L: v = va_arg(args, long); break;
            case Length::LL: v = va_arg(args, long long); break;
            case Length::Z: v = static_cast<long long>(va_arg(args, std::ptrdiff_t)); break;
            case Length::J: v = static_cast<long long>(va_arg(args, std::intmax_t)); break;
            case Length::T: v = static_cast<long long>(va_arg(args, std::ptrdiff_t)); break;
            case Length::HH: v = static_cast<signed char>(va_arg(args, int)); break;
            case Length::H: v = static_cast<short>(va_arg(args, int)); break;
            default: v = va_arg(args, int); break;
            }
            spec[s++] = 'l'; spec[s++] = 'l'; spec[s++] = 'd'; spec[s] = 0;
            std::snprintf(temp, sizeof(temp), spec, v);
            sink.PutNarrow(temp);
            break;
        }
        case u'u': case u'x': case u'X': case u'o': {
            unsigned long long v;
            switch (length) {
            case Length::L: v = va_arg(args, unsigned long); break;
            case Length::LL: v = va_arg(args, unsigned long long); break;
            case Length::Z: v = va_arg(args, std::size_t); break;
            case Length::J: v = static_cast<unsigned long long>(va_arg(args, std::uintmax_t)); break;
            case Length::T: v = static_cast<unsigned long long>(va_arg(args, std::ptrdiff_t)); break;
            case Length::HH: v = static_cast<unsigned char>(va_arg(args, unsigned int)); break;
            case Length::H: v = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
            default: v = va_arg(args, unsigned int); break;
            }
            spec[s++] = 'l'; spec[s++] = 'l'; spec[s++] = static_cast<char>(conv); spec[s] = 0;
            std::snprintf(temp, sizeof(temp), spec, v);
            sink.PutNarrow(temp);
            break;
        }
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
            if (length == Length::BigL) {
                long double v = va_arg(args, long double);
                spec[s++] = 'L'; spec[s++] = static_cast<char>(conv); spec[s] = 0;
                std::snprintf(temp, sizeof(temp), spec, v);
            } else {
                double v = va_arg(args, double);
                spec[s++] = static_cast<char>(conv); spec[s] = 0;
                std::snprintf(temp, sizeof(temp), spec, v);
            }
            sink.PutNarrow(temp);
            break;
        }
        case u'p': {
            void* v = va_arg(args, void*);
            std::snprintf(temp, sizeof(temp), "%p", v);
            sink.PutNarrow(temp);
            break;
        }
        case u'c': {
            WChar c = static_cast<WChar>(va_arg(args, int));
            if (!leftAlign && width > 1) sink.Pad(width - 1);
            sink.Put(c);
            if (leftAlign && width > 1) sink.Pad(width - 1);
            break;
        }
        case u's': case u'S': {
            std::size_t n = 0;
            const WChar* wide = nullptr;
            const char* narrow = nullptr;
            // %ls and %s both take 16-bit text; %S and %hs take 8-bit text.
            if (conv == u'S' || length == Length::H) narrow = va_arg(args, const char*);
            else wide = va_arg(args, const WChar*);
            if (!wide && !narrow) narrow = "(null)";
            n = wide ? TextLength(wide) : NarrowLength(narrow);
            if (precision >= 0 && n > static_cast<std::size_t>(precision)) n = static_cast<std::size_t>(precision);
            const int pad = width > static_cast<int>(n) ? width - static_cast<int>(n) : 0;
            if (!leftAlign) sink.Pad(pad);
            for (std::size_t i = 0; i < n; ++i) sink.Put(wide ? wide[i] : WideChar(narrow[i]));
            if (leftAlign) sink.Pad(pad);
            break;
        }
        case u'n':
            (void)va_arg(args, void*);   // never written: a format must not store
            break;
        default:
            // Unknown conversion: copy it as text.
            for (const WChar* q = start; q <= p && *q; ++q) sink.Put(*q);
            if (!*p) --p;
            break;
        }
        if (!*p) break;
    }
    out[sink.length] = 0;
    return sink.length;
}

std::size_t FormatTextV(WChar* out, std::size_t capacity, const WChar* format, va_list args) {
    if (!out || capacity == 0) return 0;
    out[0] = 0;
    return AppendTextV(out, capacity, format, args);
}

std::size_t FormatText(WChar* out, std::size_t capacity, const WChar* format, ...) {
    va_list args;
    va_start(args, format);
    std::size_t n = FormatTextV(out, capacity, format, args);
    va_end(args);
    return n;
}

std::size_t AppendText(WChar* out, std::size_t capacity, const WChar* format, ...) {
    va_list args;
    va_start(args, format);
    std::size_t n = AppendTextV(out, capacity, format, args);
    va_end(args);
    return n;
}

bool ToWide(const char* narrow, WChar* out, std::size_t capacity) {
    if (!out || capacity == 0) return false;
    std::size_t i = 0;
    if (narrow)
        for (; i + 1 < capacity && narrow[i]; ++i) out[i] = WideChar(narrow[i]);
    out[i] = 0;
    return true;
}

bool ToNarrow(const WChar* wide, char* out, std::size_t capacity) {
    if (!out || capacity == 0) return false;
    std::size_t i = 0;
    if (wide)
        for (; i + 1 < capacity && wide[i]; ++i) out[i] = NarrowChar(wide[i]);
    out[i] = 0;
    return true;
}

bool BytesToHex(const uint8* bytes, std::size_t length, WChar* out, std::size_t capacity) {
    static const char digits[] = "0123456789ABCDEF";
    if (!out || (length && !bytes)) return false;
    if (length > (static_cast<std::size_t>(-1) - 1) / 2 || capacity < 2 * length + 1) return false;
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = static_cast<WChar>(digits[bytes[i] >> 4]);
        out[2 * i + 1] = static_cast<WChar>(digits[bytes[i] & 0x0F]);
    }
    out[2 * length] = 0;
    return true;
}

namespace {
int HexDigit(WChar c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
}  // namespace

bool HexToBytes(const WChar* text, uint8* out, std::size_t capacity) {
    const std::size_t count = TextLength(text) / 2;
    if (count > capacity || (count && !out)) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (HexDigit(text[2 * i]) < 0 || HexDigit(text[2 * i + 1]) < 0) return false;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
    return true;
}

}  // namespace Replication
