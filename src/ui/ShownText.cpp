/*
 * Cleans the text first, then widens each byte to one character.
 */
#include "ui/ShownText.h"

#include "browse/DisplayText.h"

QString ShownText(std::string_view text)
{
    const std::string shown = DisplayText(text);
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}
