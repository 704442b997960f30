#pragma once
// Components with an explicit owner, kept apart from any Qt parent.
//
// Construction has two phases, as the host framework expects: the constructor
// lays out the object, then Create<T>() calls the virtual AfterConstruction()
// on the complete object, so overrides of the most-derived class run.
// Destruction runs BeforeDestruction() first; an owner frees what it owns.
// From the moment Free() (or the owner's destruction) begins, the component and
// everything it owns carry csDestroying, and their host events stay silent.

#include <QString>
#include <functional>
#include <vector>

// Delphi's ComponentState: the one state the module tests.
enum TComponentStateFlag : unsigned { csDestroying = 0x1 };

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

    unsigned ComponentState() const { return FComponentState; }
    // Marks the component and everything it owns as being destroyed.
    void Destroying();

    // Destroying, BeforeDestruction, then delete. Safe on nullptr.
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
    unsigned FComponentState = 0;
};

// An event of a window that its host (or the window that embeds it) assigns.
// A window being destroyed calls none of them: the host's handler may reach
// the window or objects of its own that are going away too. A handler that
// returns a value gives the type's default then.
template <class Signature>
class THostEvent;

template <class R, class... Args>
class THostEvent<R(Args...)>
{
public:
    using Handler = std::function<R(Args...)>;

    explicit THostEvent(const TComponent* window) : FWindow(window) {}
    THostEvent(const THostEvent&) = delete;
    // Assigning one window's event to another copies the handler only.
    THostEvent& operator=(const THostEvent& other)
    {
        FHandler = other.FHandler;
        return *this;
    }
    THostEvent& operator=(Handler handler)
    {
        FHandler = std::move(handler);
        return *this;
    }

    explicit operator bool() const { return bool(FHandler); }
    // The handler itself, to save and restore it.
    operator Handler() const { return FHandler; }

    R operator()(Args... args) const
    {
        if (!FHandler || (FWindow->ComponentState() & csDestroying))
            return R();
        return FHandler(std::forward<Args>(args)...);
    }

private:
    const TComponent* FWindow;
    Handler FHandler;
};

// The same, named by the event's own type: THostEvent<TNotifyEvent>.
template <class R, class... Args>
class THostEvent<std::function<R(Args...)>> : public THostEvent<R(Args...)>
{
public:
    using THostEvent<R(Args...)>::THostEvent;
    using THostEvent<R(Args...)>::operator=;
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
