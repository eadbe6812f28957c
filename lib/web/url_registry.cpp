// url_registry.cpp - URL records and the number-list reader.
#include "web/url_registry.h"

#include "core/internal/number_scan.h"
#include "core/tracked_mem.h"

#include <cstdint>
#include <cstring>

// Keeps a growing array of URL records and separately parses number lists. Adding a record first
// makes room, then copies its texts, and raises the count only once every copy exists, so a failed
// call leaves the registered records intact. The list reader shares no state with the registry.
qor_url *qor_url_list = nullptr;
int n_qor_urls = 0;

namespace
{

// A tracked copy of text (null stays null). *failed is set when memory ran out.
char *tracked_copy(const char *text, bool *failed)
{
    if (!text)
        return nullptr;
    const size_t len = std::strlen(text);
    // The bound keeps len + 1 within the allocator's 32-bit size.
    char *const copy =
        len < INT32_MAX ? static_cast<char *>(qor_alloc(static_cast<int32_t>(len + 1))) : nullptr;
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    std::memcpy(copy, text, len + 1);
    return copy;
}

} // namespace

int new_qor_url(const char *t1, const char *t2, const char *t3, const char *t4, const char *t5,
                const char *t6)
{
    // The count alone tells when the array is full: at 1000 records the next call moves them into
    // a block for 2000. Pointers into the old array then dangle.
    if (n_qor_urls % QOR_URL_CHUNK == 0) {
        const size_t capacity = static_cast<size_t>(n_qor_urls) + QOR_URL_CHUNK;
        if (capacity * sizeof(qor_url) > INT32_MAX)
            return 0;
        void *const grown = qor_alloc(static_cast<int32_t>(capacity * sizeof(qor_url)));
        if (!grown)
            return 0;
        if (qor_url_list) {
            std::memcpy(grown, qor_url_list, static_cast<size_t>(n_qor_urls) * sizeof(qor_url));
            qor_free(qor_url_list);
        }
        qor_url_list = static_cast<qor_url *>(grown);
    }
    const char *const texts[6] = {t1, t2, t3, t4, t5, t6};
    qor_url rec{};
    rec.has_fifth = t5 != nullptr;
    bool failed = false;
    for (int i = 0; i < 6; ++i)
        rec.texts[i] = tracked_copy(texts[i], &failed);
    if (failed) {
        for (char *t : rec.texts)
            qor_free(t);
        return 0;
    }
    // The struct copy hands the six text blocks to the registry.
    qor_url_list[n_qor_urls++] = rec;
    return 1;
}

int qor_recognize_list(const char *text, int *values, const int capacity)
{
    if (!text || !values || capacity < 1)
        return 0;
    int count = 0;
    const char *p = text;
    for (;;) {
        int first = 0;
        if (!scan_int_in_range(&p, &first))
            return 0;
        if (*p == '-') {
            ++p;
            int last = 0;
            if (!scan_int_in_range(&p, &last))
                return 0;
            // The wider counter lets a range ending at the largest int finish. "-2-1" gives -2,
            // -1, 0, 1.
            for (long long v = first; v <= last; ++v) {
                values[count++] = static_cast<int>(v);
                if (count == capacity)
                    return count;
            }
        } else {
            values[count++] = first;
            // Filling the array ends parsing at once, so with capacity 2 "1,2,x" returns 2 and the
            // bad item is not noticed.
            if (count == capacity)
                return count;
        }
        if (*p != ',')
            return count;
        ++p;
    }
}

int print_last_events()
{
    return 0;
}
