#include "GifColours.h"

namespace {

/// White of alpha 0: what an index past the colour table shows.
constexpr QRgb kPastTheTable = 0x00FFFFFF;

} // namespace

GifColours GifColoursOf(const GifFirstPicture &first)
{
    const QList<QRgb> &table = first.colours.isEmpty() ? first.screenColours : first.colours;
    const int count = first.colours.isEmpty() ? first.screenColourCount : int(first.colours.size());
    GifColours colours;
    for (int index = 0; index < int(colours.ofIndex.size()); ++index) {
        QRgb colour = 0;
        // Not `>=`: Qt's reader showed the index one past the colours the screen's flags name as it
        // showed those, black where no table holds them.
        if (index > count)
            colour = kPastTheTable;
        else if (!table.isEmpty())
            colour = index < table.size() ? table[index] : kPastTheTable;
        if (index == first.transparent)
            colour &= RGB_MASK;
        colours.ofIndex[std::size_t(index)] = colour;
    }
    if (first.transparent)
        colours.screen = first.colours.isEmpty() ? colours.ofIndex[std::size_t(*first.transparent)] : qRgba(0, 0, 0, 0);
    else if (first.background)
        colours.screen = colours.ofIndex[std::size_t(*first.background)];
    // A picture without alpha shows every colour opaque, whatever alpha the rules above gave it.
    if (!first.transparent) {
        for (QRgb &colour : colours.ofIndex)
            colour |= ~RGB_MASK;
        colours.screen |= ~RGB_MASK;
    }
    return colours;
}
