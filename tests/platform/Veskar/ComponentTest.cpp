#include "rtl/Component.h"

#include <gtest/gtest.h>

namespace {
std::vector<QString> gLog;

class TBase : public TComponent
{
public:
    using TComponent::TComponent;
    // Logs the virtual Kind() rather than the name: "after:derived" proves that the hook ran once
    // the whole object was built. Called from the TBase constructor, Kind() would still give
    // "base".
    void AfterConstruction() override { gLog.push_back(QStringLiteral("after:") + Kind()); }
    void BeforeDestruction() override { gLog.push_back(QStringLiteral("before:") + Name()); }
    // The name can still be read here because the TComponent part is destroyed after this body.
    ~TBase() override { gLog.push_back(QStringLiteral("dtor:") + Name()); }
    virtual QString Kind() const { return QStringLiteral("base"); }
};

class TDerived : public TBase
{
public:
    TDerived(TComponent* owner, QString name) : TBase(owner) { SetName(std::move(name)); }
    QString Kind() const override { return QStringLiteral("derived"); }
};
}

TEST(Component, TwoPhaseCreationReachesTheMostDerived)
{
    gLog.clear();
    TDerived* d = Create<TDerived>(nullptr, QStringLiteral("D"));
    EXPECT_EQ(gLog, std::vector<QString>{QStringLiteral("after:derived")});
    TComponent::Free(d);
}

TEST(Component, OwnerFreesInReverseOrderBeforeDestructionFirst)
{
    gLog.clear();
    auto* owner = Create<TDerived>(nullptr, QStringLiteral("Owner"));
    auto* a = Create<TDerived>(owner, QStringLiteral("A"));
    Create<TDerived>(owner, QStringLiteral("B"));
    EXPECT_EQ(owner->FindComponent(QStringLiteral("b"))->Name(), QStringLiteral("B"));
    EXPECT_EQ(owner->FindComponent(QStringLiteral("none")), nullptr);
    // A component freed by hand leaves its owner's list.
    TComponent::Free(a);
    // Freeing A by hand must take it off the owner's list, otherwise the owner would free it
    // again.
    EXPECT_EQ(owner->ComponentCount(), 1);
    gLog.clear();
    TComponent::Free(owner);
    // The owner's own destructor line comes before B is touched, so owned components are released
    // after the TBase destructor body has run and must not rely on their owner's derived parts.
    EXPECT_EQ(gLog, (std::vector<QString>{QStringLiteral("before:Owner"), QStringLiteral("dtor:Owner"),
                                          QStringLiteral("before:B"), QStringLiteral("dtor:B")}));
}

TEST(Component, AComponentFreedByAnotherDuringItsOwnersDestructionIsFreedOnce)
{
    // B frees A, which the owner took in first: A leaves the owner's list even
    // though the owner is being destroyed, so it is not freed a second time.
    struct TFreesOther : TDerived
    {
        TFreesOther(TComponent* owner, TComponent* other) : TDerived(owner, QStringLiteral("B")), Other(other) {}
        // Runs before the TBase destructor body, so A's two lines fall between before:B and dtor:B
        // in the expected log.
        ~TFreesOther() override { TComponent::Free(Other); }
        TComponent* Other;
    };
    gLog.clear();
    auto* owner = Create<TDerived>(nullptr, QStringLiteral("Owner"));
    auto* a = Create<TDerived>(owner, QStringLiteral("A"));
    // Created after A, so release in reverse order reaches B first, while A is still alive and on
    // the list.
    Create<TFreesOther>(owner, a);
    TComponent::Free(owner);
    // The log is not cleared after creation, hence three "after" lines. A's destruction appears
    // exactly once, which is the point of the test.
    EXPECT_EQ(gLog, (std::vector<QString>{QStringLiteral("after:derived"), QStringLiteral("after:derived"),
                                          QStringLiteral("after:derived"), QStringLiteral("before:Owner"),
                                          QStringLiteral("dtor:Owner"), QStringLiteral("before:B"),
                                          QStringLiteral("before:A"), QStringLiteral("dtor:A"), QStringLiteral("dtor:B")}));
}

TEST(Component, AHostEventIsSilentOnceItsWindowIsBeingFreed)
{
    // A window that calls its host event on the way out, in BeforeDestruction
    // and in its destructor, alone and as a component of another window.
    struct TWindow : TComponent
    {
        using TComponent::TComponent;
        void BeforeDestruction() override { OnLeave(this); }
        ~TWindow() override { OnLeave(this); }
        THostEvent<TNotifyEvent> OnLeave{this};
        THostEvent<int()> OnAsk{this};
    };
    int calls = 0;
    const TNotifyEvent count = [&calls](TComponent*) { ++calls; };
    auto* window = Create<TWindow>(nullptr);
    window->OnLeave = count;
    window->OnAsk = [] { return 7; };
    window->OnLeave(window);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(window->OnAsk(), 7);

    auto* inner = Create<TWindow>(window);
    inner->OnLeave = window->OnLeave; // the handler, not the window it belongs to
    inner->OnLeave(inner);
    EXPECT_EQ(calls, 2);
    TComponent::Free(window);
    EXPECT_EQ(calls, 2);

    auto* owner = Create<TDerived>(nullptr, QStringLiteral("Owner"));
    auto* owned = Create<TWindow>(owner);
    owned->OnLeave = count;
    owned->OnAsk = [] { return 7; };
    owner->Destroying();
    EXPECT_EQ(owned->ComponentState() & csDestroying, csDestroying);
    EXPECT_EQ(owned->OnAsk(), 0); // a handler with a result gives the default
    TComponent::Free(owner);
    EXPECT_EQ(calls, 2);
}
