/*
 * Finds and removes location properties in an XMP packet by streaming it from a QXmlStreamReader
 * into a QXmlStreamWriter. isXmpPlace judges each element and attribute, copyWithoutPlace copies
 * everything else token by token and counts what it drops, and both public methods rest on that
 * one copy.
 */
#include "imaging/vlXmpLocation.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

bool isXmpPlace(QStringView ns, QStringView name)
{
    // Any local name that begins with GPS matches, in any namespace and in any letter case.
    if (name.startsWith(u"GPS", Qt::CaseInsensitive))
        return true;
    if (ns == u"http://ns.adobe.com/photoshop/1.0/")
        return name == u"City" || name == u"State" || name == u"Country";
    if (ns == u"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/")
        return name == u"Location" || name == u"CountryCode";
    if (ns == u"http://iptc.org/std/Iptc4xmpExt/2008-02-29/")
        return name == u"LocationCreated" || name == u"LocationShown";
    return false;
}

// Copies the packet, leaving out place properties; counts what it left out.
// False when the XML is not well-formed.
bool copyWithoutPlace(QByteArrayView packet, QXmlStreamWriter *out, int *removed)
{
    QXmlStreamReader in(packet.toByteArray());
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement:
            // A place element is dropped with its whole subtree and is counted once, however many
            // children it has.
            if (isXmpPlace(in.namespaceUri(), in.name())) {
                ++*removed;
                in.skipCurrentElement();
                break;
            }
            // Elements are written under their prefixed names, so the namespace declarations read
            // from the source are written back as xmlns attributes to keep those prefixes bound.
            out->writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &d : in.namespaceDeclarations()) {
                out->writeAttribute(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                         : QStringLiteral("xmlns:") + d.prefix().toString(),
                                    d.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &a : in.attributes()) {
                if (isXmpPlace(a.namespaceUri(), a.name()))
                    ++*removed;
                else
                    out->writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        case QXmlStreamReader::EndElement:
            out->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (in.isCDATA())
                out->writeCDATA(in.text().toString());
            else
                out->writeCharacters(in.text().toString());
            break;
        case QXmlStreamReader::Comment:
            out->writeComment(in.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            out->writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                            in.processingInstructionData().toString());
            break;
        case QXmlStreamReader::DTD:
            // A packet has none; one that brings its own entities is not taken.
            return false;
        // Other tokens, the document start among them, are not copied, so an XML declaration is
        // not written again.
        default:
            break;
        }
    }
    // A packet that ends early or breaks XML rules fails here even after part of it was written;
    // the caller then gets no packet.
    return !in.hasError();
}

} // namespace

bool vlXmpLocation::hasLocation(QByteArrayView packet)
{
    bool changed = false;
    const std::optional<QByteArray> stripped = withoutLocation(packet, &changed);
    // A malformed packet counts as holding no place here.
    return stripped && changed;
}

std::optional<QByteArray> vlXmpLocation::withoutLocation(QByteArrayView packet, bool *changed)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    int removed = 0;
    if (!copyWithoutPlace(packet, &writer, &removed))
        return std::nullopt;
    if (changed)
        *changed = removed > 0;
    // With nothing removed, the input bytes come back untouched rather than the rewritten copy;
    // `changed` is left alone when parsing fails.
    return removed > 0 ? out : packet.toByteArray();
}
