// The preference file's reader and writer on arbitrary bytes. Two kinds of input:
//  - any file text with any section, key and value: nothing may crash, the result keeps the one-line
//    format, loses no line but the replaced one, and a second identical write changes nothing;
//  - a run of writes with the program's kind of names and values: the file must read back as a model
//    of sections and entries in the order of their first writes, byte for byte.
#include "app/iniClass.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArrayList>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

QByteArray Bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray WithoutLineEnds(QByteArray bytes)
{
    bytes.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return bytes;
}

// The lines of a file as the writer sees it: CRLF and LF are line ends too.
QByteArrayList LinesOf(QByteArray text)
{
    text.replace("\r\n", "\r");
    text.replace('\n', '\r');
    QByteArrayList lines = text.split('\r');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void AnyText(FuzzedDataProvider &data)
{
    const QByteArray section = Bytes(data.ConsumeRandomLengthString(32));
    const QByteArray key = Bytes(data.ConsumeRandomLengthString(32));
    const QByteArray value = Bytes(data.ConsumeRandomLengthString(64));
    const QByteArray text = Bytes(data.ConsumeRemainingBytesAsString());

    (void)iniClass::ValueInText(text, section, key);
    const QByteArray written = iniClass::TextWithValue(text, section, key, value);

    Require(written.endsWith('\r') && !written.contains('\n'));
    const QByteArray entry = WithoutLineEnds(key) + '=' + WithoutLineEnds(value) + '\r';
    Require(written.toLower().contains(entry.toLower()));

    // Outside the lines they have in common at both ends, the old file may lose at most the replaced
    // line, and the new one may gain at most a header line and an entry.
    const QByteArrayList before = LinesOf(text);
    const QByteArrayList after = LinesOf(written);
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    Require(before.size() - head - tail <= 1);
    Require(after.size() - head - tail <= 2);

    // A key that starts with "[" reads as a section header once written, so only other keys settle.
    if (!WithoutLineEnds(key).startsWith('['))
        Require(iniClass::TextWithValue(written, section, key, value) == written);
}

struct Section
{
    QByteArray name;
    std::vector<std::pair<QByteArray, QByteArray>> entries;
};

// Whether `text` is the model written out, compared piece by piece without building a copy: under the
// address sanitizer the allocations of a copy per write would cost more than the write under test.
bool Holds(QByteArrayView text, const std::vector<Section> &model)
{
    const auto take = [&](QByteArrayView part) {
        if (!text.startsWith(part))
            return false;
        text = text.sliced(part.size());
        return true;
    };
    for (const Section &s : model) {
        if (!take("[") || !take(s.name) || !take("]\r"))
            return false;
        for (const auto &[k, v] : s.entries)
            if (!take(k) || !take("=") || !take(v) || !take("\r"))
                return false;
    }
    return text.isEmpty();
}

// Names of the program's kind (none the tail of another) in varying letter case, and values without
// letters, brackets or line ends (base64 and the typed sizes are of this kind), so that no search can
// stray into another entry's value.
void ProgramWrites(FuzzedDataProvider &data)
{
    static const char *const Sections[] = {"PageSetup", "HolmesLayout", "Other"};
    static const char *const Keys[] = {"Settings",  "CardWidth",   "CardHeight",     "PictureWidth",
                                       "BackColor", "ColorChange", "ColorChangeType"};
    static const char ValueBytes[] = "0123456789+/= .,&\x80\xe9\xff";

    QByteArray text;
    std::vector<Section> model;
    while (data.remaining_bytes() > 0) {
        QByteArray section = Sections[data.ConsumeIntegralInRange<size_t>(0, std::size(Sections) - 1)];
        QByteArray key = Keys[data.ConsumeIntegralInRange<size_t>(0, std::size(Keys) - 1)];
        if (data.ConsumeBool())
            section = section.toUpper();
        if (data.ConsumeBool())
            key = key.toLower();
        QByteArray value;
        for (size_t length = data.ConsumeIntegralInRange<size_t>(0, 12); length > 0; --length)
            value += ValueBytes[data.ConsumeIntegralInRange<size_t>(0, sizeof ValueBytes - 2)];

        text = iniClass::TextWithValue(text, section, key, value);

        auto stored = std::find_if(model.begin(), model.end(),
                                   [&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
        if (stored == model.end())
            stored = model.insert(model.end(), Section{section, {}});
        auto entry = std::find_if(stored->entries.begin(), stored->entries.end(),
                                  [&](const auto &e) { return e.first.compare(key, Qt::CaseInsensitive) == 0; });
        if (entry == stored->entries.end())
            stored->entries.emplace_back(key, value);
        else
            entry->second = value;

        // The whole text is compared after every write, so a write that spoils another entry is caught
        // even when a later write would mend it; reading back only the written entry keeps each step as
        // cheap as the write itself.
        Require(Holds(text, model));
        Require(iniClass::ValueInText(text, section.toLower(), key.toUpper()) == value);
    }
    // Every entry reads back through the search, once, from the finished text.
    for (const Section &s : model)
        for (const auto &[k, v] : s.entries)
            Require(iniClass::ValueInText(text, s.name.toLower(), k.toUpper()) == v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool())
        AnyText(data);
    else
        ProgramWrites(data);
    return 0;
}
