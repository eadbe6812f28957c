// web/page_printf_private.h - printf for the pages of lib/web, without its cost.
//
// A standings page formats tens of thousands of small numbers. page_printf()
// prints exactly what std::printf() prints for the same format and arguments, but
// does the conversions the tables use itself: %d, %i and %u (also with l or ll)
// with a "0" or "-" flag and a width, %s and %c without a width or precision, %%,
// and %f or %lf with a precision of 0 to 4 and nothing else. At the first other
// conversion, and at a real number that is not finite or is 10^13 or more in
// magnitude, or a null %s text, the rest of the format goes to vsnprintf() as it
// stands with the arguments left. So every format and argument give what printf()
// gives.
//
// Where a piece of markup is written once per table cell, even that walk of the
// format costs more than the conversions: the row printers append the pieces
// themselves to a page_text, with the typed appenders below, each of which appends
// exactly what printf() prints for its one conversion.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

// A growing text buffer whose appends are inlined: the rows of a standings page
// append tens of pieces per row, and an append compiled out of line (that of
// std::string) costs more than the copy of a short piece itself. It only grows,
// geometrically, out of line; clear() keeps the storage for the next text.
class page_text
{
  public:
    page_text() : data_(new char[initial_capacity]), capacity_(initial_capacity) {}
    page_text(const page_text &) = delete;
    page_text &operator=(const page_text &) = delete;

    void append(const char *text, size_t n)
    {
        if (n > capacity_ - size_) {
            append_grown(text, n);
            return;
        }
        std::memcpy(data_.get() + size_, text, n);
        size_ += n;
    }
    void append(const char *text)
    {
        append(text, std::strlen(text));
    }
    void push_back(char ch)
    {
        if (size_ == capacity_) {
            append_grown(&ch, 1);
            return;
        }
        data_[size_++] = ch;
    }
    const char *data() const
    {
        return data_.get();
    }
    size_t size() const
    {
        return size_;
    }
    bool empty() const
    {
        return size_ == 0;
    }
    void clear()
    {
        size_ = 0;
    }

  private:
    static constexpr size_t initial_capacity = 256;
    // Moves the text to storage of at least twice the capacity with room for n more
    // bytes and appends text (which may lie in the old storage) there.
    void append_grown(const char *text, size_t n);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_;
};

// Prints on standard output what std::printf(format, ...) prints. Returns the
// number of bytes printed, or -1 when standard output fails (what was printed
// before stays printed).
int page_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Appends to out what std::printf(format, ...) would print. Returns the number of
// bytes appended.
int page_format(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Appends what "%lld" prints for v (and "%d" or "%ld" for an int or a long).
void page_put_int(page_text &out, long long v);

// Appends what "%02d" prints for v: at least two digits, a negative number as
// "-N" with no zero added ("-5", not "-05").
void page_put_int02(page_text &out, int v);

// Appends what "%.*f" prints for precision and x ("%.2f" of a float is of the
// float as a double). Done here for a finite x of less than 10^13 in magnitude
// and a precision of 0 to 4, by snprintf() otherwise.
void page_put_fixed(page_text &out, double x, int precision);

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
