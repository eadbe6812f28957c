// xml/line_source.cpp - the lines of a file, for readers that take some in place.
//
// The file is read in blocks straight into one buffer and cut into its lines there:
// the line feed that ends a line is looked for in the piece's length of bytes at
// most, and the byte after the line is replaced by a zero byte until the next line
// is asked for. Only a line longer than a piece under whole_lines is copied out,
// as long_line_cutter keeps it.
//
// A line the reader does not scan is remembered as pending. The scanner's record is
// brought up to date with it before the scanner reads another line and at finish():
// a line read in place is one complete self-closing tag, which sets every valid
// field of the record, so only the last such line needs scanning. When the block
// moves, the pending line is copied out first.
#include "xml/internal/line_source.h"

#include "xml/text_norm.h"

#include <cassert>

namespace xml_lines
{
namespace
{

// Of each quoted stretch and each word outside quotes of a line gathered whole, the
// bytes kept: more than the scanner keeps of a value (999 bytes, after its outer
// blank) or of a name (255).
constexpr size_t kept_stretch = sizeof cur_xml_line.attrs[0].value + 1;
// The bytes of a line that the scanner reads at all.
constexpr size_t long_line_size = sizeof cur_xml_line.value;

// Keeps of a line longer than a piece what the scanner reads of it, in at most
// long_line_size - 1 bytes: outside double quotes a run of spaces, tabs and
// carriage returns becomes one space (as the scanner's normalisation makes it) and
// every byte that shapes a tag ('<', '>', '/', '=') stays; of each word outside
// quotes and of each quoted stretch the first kept_stretch bytes stay. The scanner
// then gives the copy the element, kind and attributes it would give the whole
// line, each value cut as its buffer cuts it. Only a line that holds more than the
// scanner reads at all is cut where the copy ends, as the scanner cuts a line.
class long_line_cutter
{
  public:
    explicit long_line_cutter(std::string &out) : out_(out)
    {
        out_.clear();
    }
    // Adds the next n bytes of the line; a line feed ends it and is not kept.
    void add(const char *p, size_t n)
    {
        for (size_t i = 0; i < n && p[i] != '\n'; ++i)
            put(p[i]);
    }

  private:
    void put(char ch)
    {
        if (ch == '"') {
            // after a stretch cut just behind a backslash, the scanner would take
            // this quote as one that neither opens nor closes
            while (cut_ && out_.size() > stretch_start_ && out_.back() == '\\')
                out_.pop_back();
            quoted_ = !quoted_;
            after_blank_ = false;
            keep(ch);
            start_stretch();
            return;
        }
        if (!quoted_) {
            const bool blank = ch == ' ' || ch == '\t' || ch == '\r';
            if (blank && after_blank_)
                return;
            after_blank_ = blank;
            if (blank || ch == '<' || ch == '>' || ch == '/' || ch == '=') {
                keep(blank ? ' ' : ch);
                start_stretch();
                return;
            }
        }
        if (out_.size() - stretch_start_ >= kept_stretch) {
            cut_ = true;
            return;
        }
        keep(ch);
    }
    void keep(char ch)
    {
        if (out_.size() < long_line_size - 1)
            out_.push_back(ch);
    }
    void start_stretch()
    {
        stretch_start_ = out_.size();
        cut_ = false;
    }

    std::string &out_;
    bool quoted_ = false;
    bool after_blank_ = false;
    bool cut_ = false;         // bytes of the stretch were dropped
    size_t stretch_start_ = 0; // where the stretch's bytes begin in out_
};

} // namespace

line_source::line_source(FILE *in, size_t line_size, long_lines longer, scan_rule rule,
                         size_t block_size)
    : in_(in), piece_(line_size - 1), longer_(longer), rule_(rule), block_size_(block_size),
      block_(new char[block_size + 1 + line_pad]())
{
    assert(line_size >= 2 && block_size >= line_size);
}

line_source::~line_source()
{
    finish();
}

char *line_source::next_slow()
{
    const auto find_feed = [this]() {
        const size_t n = end_ - pos_ < piece_ ? end_ - pos_ : piece_;
        return static_cast<char *>(std::memchr(block_.get() + pos_, '\n', n));
    };
    const char *feed = find_feed();
    if (!feed && end_ - pos_ < piece_ && !eof_) {
        refill();
        feed = find_feed();
    }
    const size_t left = end_ - pos_;
    if (left == 0)
        return nullptr;
    if (!feed && left >= piece_ && longer_ == whole_lines) {
        gather_long_line();
        line_ = &long_[0];
        len_ = long_.size();
        gathered_ = true;
        scanned_ = false;
        return line_;
    }
    const char *const start = block_.get() + pos_;
    take_in_block(feed ? static_cast<size_t>(feed - start) + 1 : left < piece_ ? left : piece_);
    return line_;
}

int line_source::scan()
{
    catch_up();
    if (!line_)
        return 0;
    scanned_ = true;
    if (rule_ == trimmed)
        norm(line_);
    return parse_xml_tag(line_);
}

void line_source::finish()
{
    retire_line();
    catch_up();
}

void line_source::catch_up()
{
    if (!pending_)
        return;
    scratch_.assign(pending_, pending_len_);
    pending_ = nullptr;
    char *const text = &scratch_[0];
    if (rule_ == trimmed)
        norm(text);
    parse_xml_tag(text);
}

// Moves the unread bytes to the front and fills the rest of the block.
void line_source::refill()
{
    char *const block = block_.get();
    if (pending_ && pending_in_block_) {
        saved_.assign(pending_, pending_len_);
        pending_ = saved_.data();
        pending_in_block_ = false;
    }
    const size_t left = end_ - pos_;
    std::memmove(block, block + pos_, left);
    pos_ = 0;
    end_ = left;
    while (end_ < block_size_ && !eof_) {
        const size_t got = std::fread(block + end_, 1, block_size_ - end_, in_);
        end_ += got;
        if (got == 0) {
            eof_ = true;
            failed_ = std::ferror(in_) != 0;
        }
    }
}

// Reads the line at pos_, up to its line feed or the end of the file, into long_ as
// long_line_cutter keeps it.
void line_source::gather_long_line()
{
    long_line_cutter cut(long_);
    for (;;) {
        if (pos_ == end_ && !eof_)
            refill();
        if (pos_ == end_)
            return;
        const char *const from = block_.get() + pos_;
        const size_t left = end_ - pos_;
        const void *const feed = std::memchr(from, '\n', left);
        const size_t n =
            feed ? static_cast<size_t>(static_cast<const char *>(feed) - from) + 1 : left;
        cut.add(from, n);
        pos_ += n;
        if (feed)
            return;
    }
}

} // namespace xml_lines
