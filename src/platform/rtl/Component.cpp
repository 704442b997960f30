/*
 * Keeps an ownership tree in which a component's FOwner and its owner's FComponents list mirror
 * each other. Teardown first marks the whole subtree through Destroying, then deletes it from the
 * newest child back; a component that still has an owner takes itself out of that owner's list.
 */
#include "rtl/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    // Free owned components in reverse order of insertion, as the host does.
    while (!FComponents.empty()) {
        // The child is unlinked before it is deleted, so its destructor finds no owner and leaves
        // this list alone. back() is read afresh each round because a child may free a sibling.
        TComponent* child = FComponents.back();
        FComponents.pop_back();
        child->FOwner = nullptr;
        child->BeforeDestruction();
        delete child;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::Destroying()
{
    if (FComponentState & csDestroying)
        return;
    FComponentState |= csDestroying;
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::Free(TComponent* component)
{
    if (!component)
        return;
    component->Destroying();
    component->BeforeDestruction();
    delete component;
}

void TComponent::SetOwner(TComponent* owner)
{
    if (owner == FOwner)
        return;
    if (FOwner)
        FOwner->RemoveComponent(this);
    if (owner)
        owner->InsertComponent(this);
}

void TComponent::InsertComponent(TComponent* component)
{
    // Expects a component without an owner: SetOwner leaves the old list first, and the
    // constructor starts with none.
    component->FOwner = this;
    FComponents.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    // Also while this owner is being destroyed: an owned component may free
    // another one, which must not be freed again from the list.
    component->FOwner = nullptr;
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
}

namespace {
class TApplication final : public TComponent
{
public:
    TApplication() : TComponent(nullptr) {}
    QString ClassName() const override { return QStringLiteral("TApplication"); }
};
}

TComponent* Application()
{
    // Built on the first call; at program exit its destructor frees whatever it still owns.
    static TApplication app;
    return &app;
}
