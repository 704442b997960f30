/*
 * Moves values between the current row of a data set and field lists, pairs or element attributes.
 * Names go through ExpandFieldList where a field list is given, and the values travel as text.
 */
#include "Brondal/NDataSet.h"
#include "Brondal/Nerror.h"
#include "Quarn2Veskar/Budget_dm.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

namespace Budget_dm {

void SetValues(const QString& FieldsText, const QString& Value, TNDataSet* DataSet,
               const QString& Sep)
{
    QStringList fields;
    for (const QString& entry : FieldsText.split(Sep, Qt::SkipEmptyParts))
        fields += ExpandFieldList(entry);
    // Edit comes before the field lookup, so the row enters edit state even when none of the names
    // is found.
    DataSet->Edit();
    for (const QString& name : fields)
        if (TField* field = DataSet->FindField(name))
            field->SetAsString(Value);
}

void SetValues(const TStrings& Pairs, TNDataSet* DataSet)
{
    DataSet->Edit();
    for (int i = 0; i < Pairs.Count(); ++i)
        if (TField* field = DataSet->FindField(Pairs.Names(i)))
            field->SetAsString(Pairs.ValueFromIndex(i));
}

void SetValues(const QString& FieldsText, TNDataSet* DataSet, IXMLDOMElement& Element)
{
    for (const QString& entry : FieldsText.split(u';', Qt::SkipEmptyParts))
        for (const QString& name : ExpandFieldList(entry))
            if (const TField* field = DataSet->FindField(name))
                Element.setAttribute(name, field->AsString());
}

QString GetProfileValues(const QStringList& FieldList, TNDataSet* DataSet)
{
    QStringList values;
    for (const QString& entry : FieldList)
        for (const QString& name : ExpandFieldList(entry)) {
            const TField* field = DataSet->FindField(name);
            // Values are told apart by position alone, so leaving one out would shift those after
            // it; the error stops that.
            if (!field)
                throw ENError(QStringLiteral("Не найдено поле %1").arg(name), -1);
            values += field->AsString();
        }
    return values.join(QLatin1Char(','));
}

} // namespace Budget_dm
