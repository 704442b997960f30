/*
 * Wraps child creation and lookup so that a null object, a missing child and a child of another
 * kind all give nullptr, which callers must check for.
 */
#include "Veskar/ClientObject.h"

namespace ClientObjects {

IReference* OpenReference(IClientObject* obj, const QString& referenceName, const QString& childName, const QString& params,
                          const QString& selector)
{
    if (!obj)
        return nullptr;
    IClientObject* child = obj->CreateChild({referenceName, childName, obj, params, selector});
    IReference* reference = child ? child->QueryReference() : nullptr;
    // Bound before the caller gets the reference and can show it, so that a pick already has a
    // window to go to.
    if (reference)
        reference->BindTo(obj);
    return reference;
}

IReference* FindReference(IClientObject* obj, const QString& nameOrPath)
{
    IClientObject* child = obj ? obj->FindChild(nameOrPath) : nullptr;
    return child ? child->QueryReference() : nullptr;
}

IDocument* FindDocument(IClientObject* obj, const QString& nameOrPath)
{
    IClientObject* child = obj ? obj->FindChild(nameOrPath) : nullptr;
    return child ? child->QueryDocument() : nullptr;
}

} // namespace ClientObjects
