#include "vlMarkupProbe.h"

#include <QLabel>

bool vlMarkupProbe::shownLiterally(const QLabel *label)
{
    const bool plain = label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    // Read as markup, the probe becomes a 300-pixel picture.
    const int height = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    return plain && height < 150;
}
