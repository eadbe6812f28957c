// web/page_printf.cpp - printf for the pages of lib/web, without its cost.
//
// The format is walked once. Literal text and the conversions done here go to a
// block on the stack that is written to standard output, or appended to a string
// or a page_text, when full and at the end. Digits are written two at a time, from
// a table of the pairs "00" to "99".
//
// A real number x with a precision p of at most 4 is printed from the integer that
// printf() rounds the exact product x * 10^p to, in the current rounding mode. The
// product rounded to a double, y, is rounded to an integer by adding 2^52 with the
// sign of y and taking it away again: below 2^52 in magnitude the sum keeps no
// fraction bits, so the addition rounds y in the current mode, with no call into
// the C library. Rounding twice gives the integer that rounding the exact product
// once gives: in a directed mode because every integer is a double, so y lies
// between the exact product and the integer it goes to; to nearest because every
// half-integer is a double too, so y lies on the same side of each as the exact
// product, unless y lands on one. Then, and when y is 2^52 or more, the product is
// formed again in long double, which holds the product of a double and 10^4
// exactly (a 53-bit and a 10-bit significand), and rounded in the current mode,
// ties included. Where long double is no wider than double such numbers go to
// snprintf(); where arithmetic on doubles is carried out wider than double (and a
// double may not be rounded where the code says), every real number takes that
// path.
#include "web/page_printf_private.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

// Text put a piece at a time, gathered in a block of the caller's stack and handed
// on to Out (a write(text, n) member) when the block is full and at flush(): one
// hand-over per block costs much less than one per piece.
template <typename Out> class block_sink
{
  public:
    explicit block_sink(Out out) : out_(out) {}
    void put(const char *text, size_t n)
    {
        if (used_ + n > sizeof block_) {
            flush();
            if (n > sizeof block_) {
                out_.write(text, n);
                return;
            }
        }
        std::memcpy(block_ + used_, text, n);
        used_ += n;
    }
    // Hands on what the block holds.
    void flush()
    {
        out_.write(block_, used_);
        used_ = 0;
    }
    const Out &out() const
    {
        return out_;
    }

  private:
    char block_[2048];
    size_t used_ = 0;
    Out out_;
};

// Standard output; failed tells whether a write to it failed at any time.
struct stdout_out {
    bool failed = false;
    void write(const char *text, size_t n)
    {
        if (n > 0 && std::fwrite(text, 1, n, stdout) != n)
            failed = true;
    }
};

// A std::string or a page_text, appended to.
template <typename Text> struct text_out {
    Text *text;
    void write(const char *more, size_t n)
    {
        if (n > 0)
            text->append(more, n);
    }
};

using stdout_sink = block_sink<stdout_out>;
template <typename Text> using text_sink = block_sink<text_out<Text>>;

// The magnitude of v, INT_MIN and LLONG_MIN included.
unsigned long long magnitude_of(long long v)
{
    return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// An integer without its space padding: the sign, zeros after it up to zero_width
// characters in all (at most N), and the digits, written at the end of buf.
// Returns their start.
template <size_t N>
char *integer_before(char (&buf)[N], bool negative, unsigned long long magnitude, int zero_width)
{
    static_assert(N >= 24, "room for the sign and the digits of any magnitude");
    std::memset(buf, '0', N); // the padding zeros, at once for any width
    char *const end = buf + N;
    char *start = page_put_detail::digits_before(end, magnitude);
    char *const padded = end - zero_width + (negative ? 1 : 0);
    if (start > padded)
        start = padded;
    if (negative)
        *--start = '-';
    return start;
}

// The widest pad put_integer can write.
constexpr int max_width = 64;

// An integer conversion: sign and digits, padded to width with zeros after the
// sign, or with spaces on the left (on the right with left_align).
template <typename Sink>
size_t put_integer(Sink &out, bool negative, unsigned long long magnitude, int width, bool zero_pad,
                   bool left_align)
{
    char buf[24 + max_width];
    char *const end = buf + sizeof buf;
    char *const start =
        integer_before(buf, negative, magnitude, zero_pad && !left_align ? width : 0);
    const size_t n = static_cast<size_t>(end - start);
    const size_t pad = width > 0 && static_cast<size_t>(width) > n ? width - n : 0;
    static const char spaces[] = "                                                                ";
    static_assert(sizeof spaces == max_width + 1, "one pad length");
    if (pad > 0 && !left_align)
        out.put(spaces, pad);
    out.put(start, n);
    if (pad > 0 && left_align)
        out.put(spaces, pad);
    return n + pad;
}

// Sets v to the magnitude of the integer printf() rounds x * 10^precision to, when
// that can be done here, and returns whether it was.
bool scaled_magnitude(double x, int precision, unsigned long long &v)
{
    static const unsigned long long scale[] = {1, 10, 100, 1000, 10000};
    if (precision < 0 || precision > 4 || !(std::fabs(x) < 1e13))
        return false;
    const double near = x * static_cast<double>(scale[precision]);
    double rounded = 0;
    if (std::fabs(near) < 0x1p52 && page_put_detail::round_in_mode(near, &rounded)) {
        v = magnitude_of(static_cast<long long>(rounded));
        return true;
    }
    if (std::numeric_limits<long double>::digits < 64)
        return false;
    const long double scaled = static_cast<long double>(x) * scale[precision];
    v = static_cast<unsigned long long>(std::fabs(std::nearbyint(scaled)));
    return true;
}

// Writes "%.<precision>f" of x backwards ending at end (room for 24 bytes) when it
// can be done here; returns its start, or null when vsnprintf() has to do it.
char *fixed_point_before(char *end, double x, int precision)
{
    unsigned long long v;
    if (!scaled_magnitude(x, precision, v))
        return nullptr;
    char *start = end;
    if (precision > 0) {
        for (int i = 0; i < precision; ++i) {
            *--start = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        *--start = '.';
    }
    start = page_put_detail::digits_before(start, v);
    if (std::signbit(x))
        *--start = '-';
    return start;
}

// Hands format (the rest of a format, from a conversion on) and the arguments left
// to vsnprintf(). Returns the number of bytes put.
template <typename Sink> size_t put_rest(Sink &out, const char *format, va_list args)
{
    char buf[512];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0) {
        va_end(again);
        return 0;
    }
    if (static_cast<size_t>(n) < sizeof buf) {
        out.put(buf, static_cast<size_t>(n));
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(&big[0], big.size(), format, again);
        out.put(big.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return static_cast<size_t>(n);
}

// Puts what vsnprintf() prints for format and the arguments after it. Returns the
// number of bytes put.
template <typename Sink> size_t put_c_library(Sink &out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t n = put_rest(out, format, args);
    va_end(args);
    return n;
}

template <typename Sink> size_t format_to(Sink &out, const char *format, va_list args)
{
    size_t total = 0;
    const char *p = format;
    for (;;) {
        const char *const percent = std::strchr(p, '%');
        if (!percent) {
            const size_t n = std::strlen(p);
            out.put(p, n);
            return total + n;
        }
        out.put(p, static_cast<size_t>(percent - p));
        total += static_cast<size_t>(percent - p);

        // the conversions of the tables first: %d, %s, %02d
        if (percent[1] == 'd') {
            const int v = va_arg(args, int);
            total += put_integer(out, v < 0, magnitude_of(v), 0, false, false);
            p = percent + 2;
            continue;
        }
        if (percent[1] == '0' && percent[2] == '2' && percent[3] == 'd') {
            const int v = va_arg(args, int);
            total += put_integer(out, v < 0, magnitude_of(v), 2, true, false);
            p = percent + 4;
            continue;
        }

        // %[-0][width][.precision][l|ll]conversion; anything else goes to vsnprintf
        const char *q = percent + 1;
        bool left_align = false;
        bool zero_pad = false;
        for (;; ++q) {
            if (*q == '-')
                left_align = true;
            else if (*q == '0')
                zero_pad = true;
            else
                break;
        }
        int width = 0;
        while (*q >= '0' && *q <= '9' && width <= max_width)
            width = width * 10 + (*q++ - '0');
        int precision = -1;
        if (*q == '.') {
            precision = 0;
            for (++q; *q >= '0' && *q <= '9' && precision <= 4; ++q)
                precision = precision * 10 + (*q - '0');
        }
        int longs = 0;
        while (*q == 'l' && longs < 2) {
            ++longs;
            ++q;
        }
        const char conversion = *q;
        const bool plain = !left_align && !zero_pad && width == 0;
        bool done = true;
        if (width > max_width || (*q >= '0' && *q <= '9')) {
            done = false;
        } else if ((conversion == 'd' || conversion == 'i') && precision < 0) {
            const long long v = longs == 0   ? va_arg(args, int)
                                : longs == 1 ? va_arg(args, long)
                                             : va_arg(args, long long);
            total += put_integer(out, v < 0, magnitude_of(v), width, zero_pad, left_align);
        } else if (conversion == 'u' && precision < 0) {
            const unsigned long long v = longs == 0   ? va_arg(args, unsigned)
                                         : longs == 1 ? va_arg(args, unsigned long)
                                                      : va_arg(args, unsigned long long);
            total += put_integer(out, false, v, width, zero_pad, left_align);
        } else if (conversion == 'f' && plain && longs <= 1 && precision <= 4) {
            // a number printed here only: looked at before it is taken
            va_list peek;
            va_copy(peek, args);
            const double x = va_arg(peek, double);
            va_end(peek);
            char buf[24];
            char *const end = buf + sizeof buf;
            const char *const start = fixed_point_before(end, x, precision < 0 ? 6 : precision);
            if (start) {
                va_arg(args, double);
                const size_t n = static_cast<size_t>(end - start);
                out.put(start, n);
                total += n;
            } else {
                done = false;
            }
        } else if (conversion == 's' && plain && precision < 0 && longs == 0) {
            va_list peek;
            va_copy(peek, args);
            const char *const text = va_arg(peek, const char *);
            va_end(peek);
            if (text) {
                va_arg(args, const char *);
                const size_t n = std::strlen(text);
                out.put(text, n);
                total += n;
            } else {
                done = false; // a null text prints as the C library prints it
            }
        } else if (conversion == 'c' && plain && precision < 0 && longs == 0) {
            const char ch = static_cast<char>(va_arg(args, int));
            out.put(&ch, 1);
            total += 1;
        } else if (conversion == '%' && q == percent + 1) {
            out.put("%", 1);
            total += 1;
        } else {
            done = false;
        }
        if (!done)
            return total + put_rest(out, percent, args);
        p = q + 1;
    }
}

} // namespace

int page_printf(const char *format, ...)
{
    stdout_sink out{stdout_out{}};
    va_list args;
    va_start(args, format);
    const size_t n = format_to(out, format, args);
    va_end(args);
    out.flush();
    if (out.out().failed)
        return -1;
    return n > static_cast<size_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(n);
}

std::unique_ptr<char[]> page_text::regrow(size_t n)
{
    const size_t size = this->size();
    const size_t capacity_now = static_cast<size_t>(limit_ - data_.get());
    size_t capacity = capacity_now * 2;
    if (capacity - size < n)
        capacity = size + n;
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), data_.get(), size);
    data_.swap(grown);
    end_ = data_.get() + size;
    limit_ = data_.get() + capacity;
    return grown;
}

void page_text::append_grown(const char *text, size_t n)
{
    const std::unique_ptr<char[]> old = regrow(n);
    std::memcpy(end_, text, n);
    end_ += n;
}

int page_format(std::string &out, const char *format, ...)
{
    text_sink<std::string> sink{text_out<std::string>{&out}};
    va_list args;
    va_start(args, format);
    const size_t n = format_to(sink, format, args);
    va_end(args);
    sink.flush();
    return static_cast<int>(n);
}

void page_put_detail::put_int(page_text &out, long long v)
{
    char buf[24];
    char *const end = buf + sizeof buf;
    const char *const start = integer_before(buf, v < 0, magnitude_of(v), 0);
    out.append(start, static_cast<size_t>(end - start));
}

void page_put_detail::put_fixed(page_text &out, double x, int precision)
{
    char buf[24];
    char *const end = buf + sizeof buf;
    if (const char *const start = fixed_point_before(end, x, precision)) {
        out.append(start, static_cast<size_t>(end - start));
        return;
    }
    text_sink<page_text> sink{text_out<page_text>{&out}};
    put_c_library(sink, "%.*f", precision, x);
    sink.flush();
}
