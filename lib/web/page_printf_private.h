// web/page_printf_private.h - the numbers of the standings tables, without
// printf's cost.
//
// A standings page writes tens of thousands of small numbers, one or more per
// table cell. The row printers append their pieces to a page_text with the typed
// appenders below, each of which appends exactly what printf() prints for its one
// conversion; the few numbers written once per page or per problem go through
// printf() itself.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

// A growing text buffer whose appends are inlined: the rows of a standings page
// append tens of pieces per row, and an append compiled out of line (that of
// std::string) costs more than the copy of a short piece itself. It only grows,
// geometrically, out of line; clear() keeps the storage for the next text.
class page_text
{
  public:
    page_text()
        : data_(new char[initial_capacity]), end_(data_.get()), limit_(end_ + initial_capacity)
    {
    }
    page_text(const page_text &) = delete;
    page_text &operator=(const page_text &) = delete;

    void append(const char *text, size_t n)
    {
        if (n > room()) {
            append_grown(text, n);
            return;
        }
        std::memcpy(end_, text, n);
        end_ += n;
    }
    void append(const char *text)
    {
        append(text, std::strlen(text));
    }
    void push_back(char ch)
    {
        if (end_ == limit_) {
            append_grown(&ch, 1);
            return;
        }
        *end_++ = ch;
    }
    // Makes the text n bytes longer and returns where the new bytes start: the
    // caller writes all n of them there, before the next change of the text.
    char *extend(size_t n)
    {
        if (n > room())
            regrow(n);
        char *const at = end_;
        end_ += n;
        return at;
    }
    const char *data() const
    {
        return data_.get();
    }
    size_t size() const
    {
        return static_cast<size_t>(end_ - data_.get());
    }
    bool empty() const
    {
        return end_ == data_.get();
    }
    void clear()
    {
        end_ = data_.get();
    }

  private:
    static constexpr size_t initial_capacity = 256;
    size_t room() const
    {
        return static_cast<size_t>(limit_ - end_);
    }
    // Moves the text to storage of at least twice the capacity with room for n more
    // bytes. Returns the old storage, which a text being appended may lie in.
    std::unique_ptr<char[]> regrow(size_t n);
    // Appends text (which may lie in the storage) after moving to larger storage.
    void append_grown(const char *text, size_t n);

    // The storage, the end of the text in it, and the end of the storage.
    std::unique_ptr<char[]> data_;
    char *end_;
    char *limit_;
};

// The appenders of numbers below write the numbers of a standings table inline,
// and leave the others to the functions of page_printf.cpp in page_put_detail.
namespace page_put_detail
{

// The digit pairs "00" to "99": one division by 100 gives two digits.
inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

// Writes the two digits of v (less than 100) at to.
inline void put_pair(char *to, unsigned v)
{
    std::memcpy(to, digit_pairs + 2 * v, 2);
}

// The number of decimal digits of v.
inline size_t digit_count(unsigned v)
{
    size_t n = 1;
    for (; v >= 10000; v /= 10000)
        n += 4;
    return n + (v >= 10 ? 1 : 0) + (v >= 100 ? 1 : 0) + (v >= 1000 ? 1 : 0);
}

// Writes the decimal digits of v (an unsigned or an unsigned long long) backwards
// ending at end. Returns their start.
template <typename Unsigned> char *digits_before(char *end, Unsigned v)
{
    static_assert(std::is_unsigned<Unsigned>::value, "a magnitude");
    for (; v >= 100; v /= 100) {
        end -= 2;
        put_pair(end, static_cast<unsigned>(v % 100));
    }
    if (v >= 10) {
        end -= 2;
        put_pair(end, static_cast<unsigned>(v));
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

// Rounds y, below 2^52 in magnitude, to an integer in the current rounding mode by
// adding 2^52 with the sign of y and taking it away again (page_printf.cpp tells
// why that gives printf()'s digits of the exact product y was rounded from).
// Returns false, with *rounded unset, when y lies on a half, which only the exact
// product can settle, or when arithmetic on doubles is carried out wider.
inline bool round_in_mode(double y, double *rounded)
{
    if (FLT_EVAL_METHOD != 0)
        return false;
    const double magic = std::copysign(0x1p52, y);
    const double r = (y + magic) - magic;
    if (std::fabs(y - r) == 0.5)
        return false;
    *rounded = r;
    return true;
}

// Appends what "%lld" prints for any v.
void put_int(page_text &out, long long v);

// Appends what "%.*f" prints for precision and any x.
void put_fixed(page_text &out, double x, int precision);

} // namespace page_put_detail

// Appends what "%lld" prints for v (and "%d" or "%ld" for an int or a long).
inline void page_put_int(page_text &out, long long v)
{
    using namespace page_put_detail;
    if (v < 0 || v > static_cast<long long>(UINT_MAX)) {
        put_int(out, v);
        return;
    }
    const unsigned magnitude = static_cast<unsigned>(v);
    const size_t n = digit_count(magnitude);
    digits_before(out.extend(n) + n, magnitude);
}

// Appends what "%02d" prints for v: at least two digits, a negative number as
// "-N" with no zero added ("-5", not "-05").
inline void page_put_int02(page_text &out, int v)
{
    // beyond 0 to 99 the number has two characters at least without zeros
    if (static_cast<unsigned>(v) < 100)
        page_put_detail::put_pair(out.extend(2), static_cast<unsigned>(v));
    else
        page_put_int(out, v);
}

// Appends what "%.*f" prints for precision and x ("%.2f" of a float is of the
// float as a double). Done here for a finite x of less than 10^13 in magnitude
// and a precision of 0 to 4, by snprintf() otherwise.
//
// "%.2f" of a number below 2^31 / 100 in magnitude, the tables' points, is written
// inline: page_printf.cpp tells why x * 100 rounded to a double and then to an
// integer in the current mode gives printf()'s digits unless it lands on a half.
inline void page_put_fixed(page_text &out, double x, int precision)
{
    using namespace page_put_detail;
    if (precision == 2) {
        const double near = x * 100;
        double rounded = 0;
        if (std::fabs(near) < 0x1p31 && round_in_mode(near, &rounded)) {
            const long long v = static_cast<long long>(rounded);
            const unsigned magnitude = static_cast<unsigned>(v < 0 ? -v : v);
            const unsigned whole = magnitude / 100;
            const bool negative = std::signbit(x);
            const size_t n = (negative ? 1 : 0) + digit_count(whole) + 3;
            char *const end = out.extend(n) + n;
            put_pair(end - 2, magnitude - whole * 100);
            end[-3] = '.';
            char *const start = digits_before(end - 3, whole);
            if (negative)
                start[-1] = '-';
            return;
        }
    }
    put_fixed(out, x, precision);
}

// Appends a string literal, its length known when compiling: no strlen, no
// format. Named apart from the appenders of a const char * text, so that a
// pointer never binds here; a char array that is filled at run time (a name
// field) must not be passed either, as its whole size would be appended.
template <size_t N> inline void append_literal(page_text &out, const char (&text)[N])
{
    static_assert(N > 0, "a string literal");
    out.append(text, N - 1);
}
template <size_t N> void append_literal(page_text &out, char (&text)[N]) = delete;
