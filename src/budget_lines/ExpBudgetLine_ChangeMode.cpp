// TLineFrame: a row element converted between amounts and changes (the "D"
// twins); the merge converts every document row it adds in change mode.
#include "budget_lines/ExpBudgetLine_Frame.h"

#include "Brondal/Utils.h"
#include "xml/XmlDom.h"

#include <utility>
#include <vector>

namespace {

using TPairs = std::vector<std::pair<QString, QString>>;   // target <- source

void AddSeries(TPairs& pairs, const QString& target, const QString& source, const QStringList& suffixes)
{
    for (const QString& suffix : suffixes)
        pairs.emplace_back(target + suffix, source + suffix);
}

TPairs ConversionPairs(const TTerms& terms, bool toChangeMode)
{
    const QStringList years{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList quarters{QStringLiteral("_Q1"), QStringLiteral("_Q2"), QStringLiteral("_Q3"), QStringLiteral("_Q4")};
    QStringList codes;
    for (const TTermRec& term : terms)
        codes += QString::number(term.Code);

    // The two directions are not mirror images (the way back moves the
    // DLIMIT_AMT pairs and leaves DDISTRIB_AMT1..3 in the row).
    const QString d = QStringLiteral("D");
    auto add = [&](TPairs& pairs, const QString& plain, const QStringList& suffixes) {
        if (toChangeMode)
            AddSeries(pairs, d + plain, plain, suffixes);
        else
            AddSeries(pairs, plain, d + plain, suffixes);
    };
    TPairs pairs;
    add(pairs, QStringLiteral("ASSIGN_AMT"), years);
    add(pairs, toChangeMode ? QStringLiteral("DISTRIB_AMT") : QStringLiteral("LIMIT_AMT"), years);
    add(pairs, QStringLiteral("PLAN_AMT"), codes);
    add(pairs, QStringLiteral("EXP_CASH_AMT"), codes);
    add(pairs, QStringLiteral("EXP_CASH_AMT"), quarters);
    return pairs;
}

} // namespace

void TLineFrame::ChangeXMLRowChangeMode(IXMLDOMElement& Element, bool ToChangeMode)
{
    const QString modeAttribute = QStringLiteral("change_mode");
    const QString wanted = Utils::BoolTo01Str(ToChangeMode);
    const bool modeDiffers = Element.attribute(modeAttribute) != wanted;

    for (const auto& [target, source] : ConversionPairs(FTerms, ToChangeMode)) {
        // A row already in the wanted mode keeps every target that has a value.
        if (Element.hasAttribute(target) && !modeDiffers)
            continue;
        Element.setAttribute(target, Element.attribute(source));
        Element.removeAttribute(source);
    }
    Element.setAttribute(modeAttribute, wanted);
}
