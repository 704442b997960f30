/*
 * Creates data stores, and the dataset views over them, from an XML description. Build asks
 * DefinitionOf for the parsed description, which Parse reads on the first request for a path and a
 * static cache then keeps; BuildStore and BuildView turn each entry into components created with
 * the caller's owner. The parsed structures hold only values, so repeated builds share a
 * description but no component. A bad description raises ENError during parsing, before any
 * component exists.
 */
#include "Brondal/DataModuleDef.h"

#include "Brondal/Fields.h"
#include "Brondal/NDataSet.h"
#include "Brondal/NDataStore.h"
#include "Brondal/Nerror.h"
#include "rtl/SysUtils.h"
#include "xml/XmlDom.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <memory>

namespace DataModuleDef {

namespace {

struct TFieldDef
{
    QString Name;
    TNDataType Type = dtString;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    QString Label;
    bool Memo = false;
    bool FetchRequired = false;
};

struct TParamDef
{
    QString Name;
    TNDataType Type = dtString;
};

struct TStoreDef
{
    QString Name;
    QString Provider;
    QString IndexFields;
    QString KeyFields;
    QStringList IndexDefs;
    int PacketSize = -1;
    bool HeadersUtilized = true;
    bool AllowChange = false;
    std::vector<TParamDef> Headers;
    std::vector<TParamDef> Params;
    std::vector<TFieldDef> Fields;
    QString ViewName;   // empty: no view
    QString ViewIndex;
    bool ViewReadOnly = false;
};

using TDefinition = std::vector<TStoreDef>;

// Callers rely on this never returning: TypeOf, for one, dereferences its iterator straight after
// the call.
[[noreturn]] void Malformed(const QString& path, const QString& what)
{
    throw ENError(QStringLiteral("Ошибка в описании модуля данных \"%1\": %2").arg(path, what));
}

// The match is case-sensitive, so "String" raises, and so does the empty text of an absent TYPE
// attribute.
TNDataType TypeOf(const QString& path, const QString& text)
{
    static const QHash<QString, TNDataType> types{{QStringLiteral("long"), dtLong},
                                                  {QStringLiteral("string"), dtString},
                                                  {QStringLiteral("currency"), dtCurrency},
                                                  {QStringLiteral("bcd"), dtBCD},
                                                  {QStringLiteral("datetime"), dtDateTime}};
    const auto it = types.constFind(text);
    if (it == types.cend())
        Malformed(path, QStringLiteral("неизвестный тип \"%1\"").arg(text));
    return *it;
}

// The fallback covers only an absent attribute; one that is present but not a number raises.
int IntOf(const QString& path, const IXMLDOMElement& el, const QString& name, int fallback)
{
    if (!el.hasAttribute(name))
        return fallback;
    int value = 0;
    if (!TryStrToInt(el.attribute(name), value))
        Malformed(path, QStringLiteral("%1 = \"%2\" не число").arg(name, el.attribute(name)));
    return value;
}

// Only the exact text "1" is true; "true" or "yes" counts as false, without an error.
bool FlagOf(const IXMLDOMElement& el, const QString& name, bool fallback)
{
    return el.hasAttribute(name) ? el.attribute(name) == QLatin1String("1") : fallback;
}

// An attribute that is present but empty wins over the fallback, so a store can clear an inherited
// value with INDEXFIELDS="".
QString TextOf(const IXMLDOMElement& el, const QString& name, const QString& fallback)
{
    return el.hasAttribute(name) ? el.attribute(name) : fallback;
}

QStringList ListOf(const QString& text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

TDefinition Parse(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Malformed(path, QStringLiteral("файл не открывается"));
    IXMLDOMDocument doc = NewDocument();
    if (!doc.loadXML(QByteArrayView(file.readAll())) || doc.documentElement().isNull())
        Malformed(path, QStringLiteral("не XML"));
    const IXMLDOMElement root = doc.documentElement();
    const QStringList fetchRequired = ListOf(root.attribute(QStringLiteral("FETCHREQUIRED")), QLatin1Char(';'));

    IXMLDOMElement defaults;
    // DEFAULTS is found before any STORE is read, so its place in the file does not matter; if
    // there are several, the last one counts.
    for (const IXMLDOMElement& el : root.childElements())
        if (el.tagName() == QLatin1String("DEFAULTS"))
            defaults = el;
    TStoreDef base;
    std::vector<TParamDef> baseHeaders;
    if (defaults) {
        base.IndexFields = TextOf(defaults, QStringLiteral("INDEXFIELDS"), QString());
        base.KeyFields = TextOf(defaults, QStringLiteral("KEYFIELDS"), QString());
        base.IndexDefs = ListOf(TextOf(defaults, QStringLiteral("INDEXDEFS"), QString()), QLatin1Char(','));
        base.PacketSize = IntOf(path, defaults, QStringLiteral("PACKETSIZE"), -1);
        // With a DEFAULTS element that lacks HEADERS the flag becomes false, while a description
        // without DEFAULTS keeps the structure's initial true.
        base.HeadersUtilized = FlagOf(defaults, QStringLiteral("HEADERS"), false);
        base.ViewIndex = TextOf(defaults, QStringLiteral("VIEWINDEX"), QString());
        for (const IXMLDOMElement& h : defaults.childElements())
            if (h.tagName() == QLatin1String("HEADER"))
                base.Headers.push_back({h.attribute(QStringLiteral("NAME")), TypeOf(path, h.attribute(QStringLiteral("TYPE")))});
    }

    TDefinition definition;
    QHash<QString, bool> names;
    for (const IXMLDOMElement& el : root.childElements()) {
        if (el.tagName() != QLatin1String("STORE"))
            continue;
        // Starting from a copy of the defaults gives the store their HEADER items; its own are
        // appended after them and cannot remove any. ALLOWCHANGE and a view's READONLY are not
        // inherited and start as false.
        TStoreDef store = base;
        store.Name = el.attribute(QStringLiteral("NAME"));
        // Names are compared in upper case, so "Docs" and "DOCS" in one description collide.
        if (store.Name.isEmpty() || names.contains(store.Name.toUpper()))
            Malformed(path, QStringLiteral("хранилище без имени или повторно: \"%1\"").arg(store.Name));
        names.insert(store.Name.toUpper(), true);
        store.Provider = el.attribute(QStringLiteral("PROVIDER"));
        store.IndexFields = TextOf(el, QStringLiteral("INDEXFIELDS"), base.IndexFields);
        store.KeyFields = TextOf(el, QStringLiteral("KEYFIELDS"), base.KeyFields);
        // Replaces the inherited list instead of adding to it. Only commas split it:
        // "ID,PARENT_ID;CODE" gives two definitions, "ID" and "PARENT_ID;CODE".
        if (el.hasAttribute(QStringLiteral("INDEXDEFS")))
            store.IndexDefs = ListOf(el.attribute(QStringLiteral("INDEXDEFS")), QLatin1Char(','));
        store.PacketSize = IntOf(path, el, QStringLiteral("PACKETSIZE"), base.PacketSize);
        store.HeadersUtilized = FlagOf(el, QStringLiteral("HEADERS"), base.HeadersUtilized);
        store.AllowChange = FlagOf(el, QStringLiteral("ALLOWCHANGE"), false);
        for (const IXMLDOMElement& item : el.childElements()) {
            const QString tag = item.tagName();
            const QString name = item.attribute(QStringLiteral("NAME"));
            if (tag == QLatin1String("PARAM")) {
                store.Params.push_back({name, TypeOf(path, TextOf(item, QStringLiteral("TYPE"), QStringLiteral("string")))});
            } else if (tag == QLatin1String("HEADER")) {
                store.Headers.push_back({name, TypeOf(path, item.attribute(QStringLiteral("TYPE")))});
            } else if (tag == QLatin1String("FIELD")) {
                TFieldDef field;
                field.Name = name;
                field.Type = TypeOf(path, item.attribute(QStringLiteral("TYPE")));
                field.Size = IntOf(path, item, QStringLiteral("SIZE"), 0);
                field.Precision = IntOf(path, item, QStringLiteral("PRECISION"), 0);
                field.Scale = IntOf(path, item, QStringLiteral("SCALE"), 0);
                field.Label = item.attribute(QStringLiteral("LABEL"));
                field.Memo = FlagOf(item, QStringLiteral("MEMO"), false);
                // FETCHREQUIRED is one list on the root element, so a name in it marks the field
                // in every store that declares it. The comparison is case-sensitive and spaces are
                // not trimmed.
                field.FetchRequired = fetchRequired.contains(name);
                if (name.isEmpty())
                    Malformed(path, QStringLiteral("поле без имени в \"%1\"").arg(store.Name));
                store.Fields.push_back(std::move(field));
            } else if (tag == QLatin1String("VIEW")) {
                // A store has at most one view: a second VIEW element overwrites the name, index
                // and flag of the first.
                store.ViewName = name;
                store.ViewIndex = TextOf(item, QStringLiteral("INDEX"), base.ViewIndex);
                store.ViewReadOnly = FlagOf(item, QStringLiteral("READONLY"), false);
            }
        }
        definition.push_back(std::move(store));
    }
    return definition;
}

const TDefinition& DefinitionOf(const QString& path)
{
    // Entries last as long as the process, so an edited file is not read again. Holding them by
    // shared_ptr keeps returned references valid when the hash grows. If Parse raises, nothing is
    // inserted and the next call tries again.
    static QHash<QString, std::shared_ptr<const TDefinition>> cache;
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, std::make_shared<const TDefinition>(Parse(path)));
    return **it;
}

TNDataStore* BuildStore(TComponent* owner, const TStoreDef& def)
{
    auto* store = new TNDataStore(owner);
    store->SetName(def.Name);
    store->SetProviderName(def.Provider);
    store->SetIndexFields(def.IndexFields);
    store->SetKeyFields(def.KeyFields);
    store->SetPacketSize(def.PacketSize);
    store->SetHeadersUtilized(def.HeadersUtilized);
    store->SetAllowChangeData(def.AllowChange);
    for (const TParamDef& h : def.Headers)
        store->HeadData().Add(h.Name, h.Type);
    for (const TParamDef& p : def.Params)
        store->Params().Add(p.Name, p.Type);
    for (const TFieldDef& f : def.Fields) {
        // Scale comes before Precision here, the reverse of their order in TFieldDef; both are
        // int, so the compiler would not notice a swap.
        TNFieldDataItem& item = store->FieldData().Add(f.Name, f.Type, f.Size, f.Scale, f.Precision);
        item.FetchRequired = f.FetchRequired;
    }
    for (const QString& fields : def.IndexDefs)
        store->IndexDefs().Add(fields);
    return store;
}

TField* AddViewField(TNDataSet* view, const TFieldDef& def, TComponent* owner)
{
    switch (def.Type) {
    case dtLong:
        return view->AddField<TLargeintField>(def.Name, fkData, owner);
    case dtCurrency:
        return view->AddField<TBCDField>(def.Name, fkData, owner);
    case dtBCD: {
        auto* field = view->AddField<TFMTBCDField>(def.Name, fkData, owner);
        // Zero means PRECISION was not given and leaves the field's own default, whereas the scale
        // is set even when it is zero.
        if (def.Precision > 0)
            field->Precision = def.Precision;
        field->Scale = def.Scale;
        return field;
    }
    case dtDateTime:
        return view->AddField<TDateTimeField>(def.Name, fkData, owner);
    default:
        // MEMO changes only the view's field class; the store's item stays dtString. SIZE is not
        // applied to a memo field.
        if (def.Memo)
            return view->AddField<TWideMemoField>(def.Name, fkData, owner);
        TField* field = view->AddField<TWideStringField>(def.Name, fkData, owner);
        field->SetSize(def.Size);
        return field;
    }
}

TNDataSet* BuildView(TComponent* owner, const TStoreDef& def, TNDataStore* store)
{
    auto* view = new TNDataSet(owner);
    view->SetName(def.ViewName);
    view->SetValidateRequiredFields(true);
    view->SetReadOnly(def.ViewReadOnly);
    for (const TFieldDef& f : def.Fields) {
        TField* field = AddViewField(view, f, owner);
        // The view name as prefix keeps equal columns of different views apart under one owner:
        // view "cds" and field "ID" give "cdsID".
        field->SetName(def.ViewName + f.Name);
        if (!f.Label.isEmpty())
            field->SetDisplayLabel(f.Label);
    }
    view->SetDataStore(store);
    view->SetIndexFieldNames(def.ViewIndex);
    return view;
}

} // namespace

TBuilt Build(TComponent* owner, const QString& path)
{
    const TDefinition& definition = DefinitionOf(path);
    TBuilt built;
    built.Stores.reserve(definition.size());
    for (const TStoreDef& def : definition) {
        TNDataStore* store = BuildStore(owner, def);
        built.Stores.push_back(store);
        // Stores without a view add nothing, so positions in the two lists need not match: with
        // views on the first and third of three stores, Views[1] belongs to Stores[2].
        if (!def.ViewName.isEmpty())
            built.Views.push_back(BuildView(owner, def, store));
    }
    return built;
}

}
