/*
 * Reads the filter out of a panel's editors and writes it as store params or report XML. Both
 * writers and GetIsEmpty go through each definition's Values(), so they agree on which definitions
 * are filled. Init has to run first, because it registers the definitions and keeps the handlers
 * that FilterChanged calls. The editors themselves hold the filter, so every call reads their
 * present state.
 */
#include "Quarn2Veskar/Linefilter_frame.h"

#include "Veskar/ReferenceEdit.h"
#include "Veskar/StdCtrls.h"
#include "rtl/StringList.h"
#include "xml/XmlDom.h"

// A value of "3, 4,," gives the two entries "3" and "4". No editor, a Null value and a text of
// blanks and commas alike give an empty list, which callers take as "not filtered".
QStringList TFilterFieldDef::Values() const
{
    QStringList values;
    if (!Editor)
        return values;
    const Variant value = Editor->Value();
    if (value.IsNull() || value.IsEmpty())
        return values;
    const QString text = value.ToString();
    for (QStringView part : QStringView(text).split(u','))
        if (!part.trimmed().isEmpty())
            values += part.trimmed().toString();
    return values;
}

bool TFilterFieldDef::Except() const
{
    return CheckBox && CheckBox->Checked();
}

TCustomFilterFrame::TCustomFilterFrame(TComponent* owner, QWidget* parent) : TStdFrame(owner, parent) {}

TCustomFilterFrame::~TCustomFilterFrame() = default;

void TCustomFilterFrame::Init(IClientObject* AObj, TNotifyEvent OnFilterChange,
                              TBeforeFilterChangeEvent OnBeforeFilterChange)
{
    // A second Init keeps the definitions and only replaces the host object and handlers.
    // CreateFields runs before those are set, so it cannot count on the ones passed here.
    if (FFieldDefs.empty())
        CreateFields();
    SetObj(AObj);
    FOnFilterChange = std::move(OnFilterChange);
    FOnBeforeFilterChange = std::move(OnBeforeFilterChange);
}

QString TCustomFilterFrame::GetFilterParams(TStrings* aList)
{
    TStringList lines;
    for (const auto& def : FFieldDefs) {
        const QStringList values = def->Values();
        if (values.isEmpty())
            continue;
        if (values.size() == 1)
            lines.Add(def->Name + u'=' + values.front());
        else
            lines.Add(def->Name + QStringLiteral("_LIST=") + values.join(u','));
        // Reached only when values were written, so a checked box beside an empty editor adds
        // nothing.
        if (def->Except())
            lines.Add(def->Name + QStringLiteral("_EXCEPT=1"));
    }
    if (aList)
        aList->Assign(lines);
    return lines.CommaText();
}

QString TCustomFilterFrame::GetFilterXML(bool WithDescriptions)
{
    IXMLDOMDocument doc = CoDOMDocument::Create();
    IXMLDOMElement root = doc.appendChild(doc.createElement(QStringLiteral("FILTER")));
    for (const auto& def : FFieldDefs) {
        const QStringList values = def->Values();
        if (values.isEmpty())
            continue;
        IXMLDOMElement field = root.appendChild(doc.createElement(QStringLiteral("FIELD")));
        field.setAttribute(QStringLiteral("NAME"), def->Name);
        field.setAttribute(QStringLiteral("VALUE"), values.join(u','));
        if (def->Except())
            field.setAttribute(QStringLiteral("EXCEPT"), QStringLiteral("1"));
        if (WithDescriptions) {
            field.setAttribute(QStringLiteral("CAPTION"), def->Caption);
            // Editor needs no test here: Values() returns an empty list without one, and such
            // definitions were skipped above.
            field.setAttribute(QStringLiteral("TEXT"), def->Editor->Text().trimmed());
        }
    }
    return root.xml();
}

void TCustomFilterFrame::ClearFilter()
{
    for (const auto& def : FFieldDefs) {
        if (def->Editor) {
            // The value feeds Values() and the text feeds the TEXT attribute of the XML, so both
            // are emptied.
            def->Editor->SetValue(Variant::Null());
            def->Editor->SetText(QString());
        }
        if (def->CheckBox)
            def->CheckBox->SetChecked(false);
    }
}

// A checked except box does not count by itself, as it writes no param without a value.
bool TCustomFilterFrame::GetIsEmpty()
{
    for (const auto& def : FFieldDefs)
        if (!def->Values().isEmpty())
            return false;
    return true;
}

TFilterFieldDef& TCustomFilterFrame::AddFieldDef(const QString& Name, TFilterDataKind Kind,
                                                 TCustomReferenceEdit* Editor, TCheckBox* CheckBox, int ControlKind,
                                                 bool Option)
{
    // An existing definition is refilled in the same object, so its place in the order and
    // references to it stay good. Its Caption is not reset. Names are matched without regard to
    // case, and the new spelling is kept.
    TFilterFieldDef* def = FindFieldDef(Name);
    if (!def) {
        FFieldDefs.push_back(std::make_unique<TFilterFieldDef>());
        def = FFieldDefs.back().get();
    }
    def->Name = Name;
    def->Kind = Kind;
    def->Editor = Editor;
    def->CheckBox = CheckBox;
    def->ControlKind = ControlKind;
    def->Option = Option;
    return *def;
}

TFilterFieldDef* TCustomFilterFrame::FindFieldDef(const QString& Name) const
{
    for (const auto& def : FFieldDefs)
        if (def->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return def.get();
    return nullptr;
}

bool TCustomFilterFrame::FilterChanged(const QString& ControlName)
{
    // Starts as true, so a change passes when there is no handler or the handler leaves the flag
    // alone. A veto only stops the notification; the controls are not put back here.
    bool allow = true;
    if (FOnBeforeFilterChange)
        FOnBeforeFilterChange(this, ControlName, allow);
    if (!allow)
        return false;
    if (FOnFilterChange)
        FOnFilterChange(this);
    return true;
}
