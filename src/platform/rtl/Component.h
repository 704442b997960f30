#pragma once
// Components with an explicit owner, kept apart from any Qt parent.
//
// Construction has two phases, as the host framework expects: the constructor
// lays out the object, then Create<T>() calls the virtual AfterConstruction()
// on the complete object, so overrides of the most-derived class run.
// Destruction runs BeforeDestruction() first; an owner frees what it owns.

#include <QString>
#include <functional>
#include <vector>

class TComponent
{
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const QString& Name() const { return FName; }
    virtual void SetName(const QString& name) { FName = name; }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(size_t(index)); }
    // Case-insensitive search among the owned components; nullptr when none.
    TComponent* FindComponent(const QString& name) const;

    qint64 Tag() const { return FTag; }
    void SetTag(qint64 tag) { FTag = tag; }

    // The Delphi class name ("TLineFrame"); each class overrides it.
    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // BeforeDestruction, then delete. Safe on nullptr.
    static void Free(TComponent* component);

    // Moves the component to another owner (or none).
    void SetOwner(TComponent* owner);

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    QString FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    qint64 FTag = 0;
};

// Delphi's TNotifyEvent: a single-cast, replaceable event property.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

// The unnamed application object at the top of every owner chain.
TComponent* Application();

// Two-phase creation: construct with the owner, then AfterConstruction().
template <class T, class... Args>
T* Create(TComponent* owner, Args&&... args)
{
    T* object = new T(owner, std::forward<Args>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}
