/*
 * Links document lines to their expenditure obligations through a finder callback that the host
 * installs with SetDirectionFinder. The finder takes an XML element describing a line and returns
 * an obligation ID, where zero or less means none. One routine applies it to many lines and writes
 * DIRECTION_ID into the data set; another builds the element from the current line and just
 * returns the answer. The remaining functions produce text: reference parameters and a readable
 * title.
 */
#include "Quarn2Veskar/Docutils.h"

#include "Brondal/NDataSet.h"
#include "Veskar/SysDM.h"
#include "xml/XmlDom.h"

#include <QStringList>

namespace {
Docutils::TDirectionFinder& Finder()
{
    static Docutils::TDirectionFinder finder;
    return finder;
}

// Shared by the reference parameters and the finder's XML line, so a field added here reaches
// both.
const char* const kLineFields[] = {"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE", "KADMR_CODE", "RECIPIENT_ID"};
} // namespace

namespace Docutils {

QString getDirectionRefParams(TNDataSet* DataSet, int Kind, bool OnlyActual)
{
    QStringList pairs;
    // Budget 0 is sent while there is no SysDM.
    pairs += QStringLiteral("BUDGET_ID=%1").arg(SysDM ? SysDM->BudgetID() : 0);
    pairs += QStringLiteral("DOC_KIND=%1").arg(Kind);
    if (OnlyActual)
        pairs += QStringLiteral("ACTUAL=1");
    // Empty fields are left out. Budget 5, kind 2, OnlyActual and a KFSR_CODE of 0102 give
    // "BUDGET_ID=5,DOC_KIND=2,ACTUAL=1,KFSR_CODE=0102".
    if (DataSet && DataSet->Active() && !DataSet->IsEmpty())
        for (const char* name : kLineFields)
            if (TField* field = DataSet->FindField(QString::fromLatin1(name)); field && !field->AsString().isEmpty())
                pairs += QString::fromLatin1(name) + QLatin1Char('=') + field->AsString();
    return pairs.join(QLatin1Char(','));
}

int setDirectionIDForEditors(const IXMLDOMElement& Root, TNDataSet* DataSet, int Kind, int, bool, bool)
{
    if (!Root || !DataSet || !DataSet->Active() || !Finder())
        return 0;
    TField* direction = DataSet->FindField(QStringLiteral("DIRECTION_ID"));
    if (!direction)
        return 0;
    // Position and filter state are taken before the loop disturbs them, and controls stay
    // disabled so the grid does not follow each Locate.
    const TBookmark bookmark = DataSet->Bookmark();
    const bool filtered = DataSet->Filtered();
    int set = 0;
    DataSet->DisableControls();
    // The lines of every upper line, whatever the view shows.
    DataSet->SetFiltered(false);
    try {
        for (const IXMLDOMElement& line : Root.childElements()) {
            const qint64 found = Finder()(line, Kind);
            // The finder's result is tested first, so the cursor does not move for a line without
            // an obligation. A line whose ID is not in the data set is skipped and not counted.
            if (found <= 0 || !DataSet->Locate(QStringLiteral("ID"), Variant(line.attribute(QStringLiteral("ID")))))
                continue;
            DataSet->Edit();
            direction->SetAsLargeInt(found);
            DataSet->Post();
            ++set;
        }
    } catch (...) {
        // A failure in the finder or in Post must not leave the data set unfiltered with its
        // controls disabled; the exception then goes on to the caller.
        DataSet->SetFiltered(filtered);
        DataSet->EnableControls();
        throw;
    }
    DataSet->SetFiltered(filtered);
    // The filter is back on by now, so the bookmark is checked before the jump.
    if (bookmark && DataSet->BookmarkValid(bookmark))
        DataSet->GotoBookmark(bookmark);
    DataSet->EnableControls();
    return set;
}

void SetDirectionFinder(TDirectionFinder FinderFn) { Finder() = std::move(FinderFn); }

Variant getDirectionIDByDocLine(TNDataSet* DataSet, int Kind, qint64 ClassID, bool OnlyActual)
{
    if (!Finder() || !DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return Variant::Null();
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement line = doc.appendChild(doc.createElement(QStringLiteral("LINE")));
    // Unlike the reference parameters, a field that exists but is empty still becomes an
    // attribute, with an empty value.
    for (const char* name : kLineFields)
        if (const TField* field = DataSet->FindField(QString::fromLatin1(name)))
            line.setAttribute(QString::fromLatin1(name), field->AsString());
    line.setAttribute(QStringLiteral("DOCUMENTCLASS_ID"), ClassID);
    if (OnlyActual)
        line.setAttribute(QStringLiteral("ACTUAL"), QStringLiteral("1"));
    const qint64 found = Finder()(line, Kind);
    return found > 0 ? Variant(found) : Variant::Null();
}

// Parts are trimmed before the empty test, so number " 12 ", a blank date and caption "Roads" give
// "№ 12 Roads" without a doubled space.
QString GetDirectionData(const QString& Number, const QString& Date, const QString& Caption)
{
    QStringList parts;
    if (const QString number = Number.trimmed(); !number.isEmpty())
        parts << QStringLiteral("№ ") + number;
    if (const QString date = Date.trimmed(); !date.isEmpty())
        parts << QStringLiteral("от ") + date;
    if (const QString caption = Caption.trimmed(); !caption.isEmpty())
        parts << caption;
    return parts.join(QLatin1Char(' '));
}

}
