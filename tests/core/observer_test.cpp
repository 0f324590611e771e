/*
 * Checks the order, the subject argument and the list lifetime of observer notification. Observers
 * append their name and the kind of subject they received to the shared g_calls, so each test
 * clears it first and then compares the whole sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/observer.h"

namespace {
std::vector<std::string> g_calls;

struct owner_subject : ISubject {
    // Passing this makes the owner, not the member, the object that observers receive in Update.
    TSubject subject{this};
    void Attach(IObserver* o) override { subject.Attach(o); }
    void Detach(IObserver* o) override { subject.Detach(o); }
    void Notify() override { subject.Notify(); }
};

struct named_observer : IObserver {
    explicit named_observer(std::string n) : name(std::move(n)) {}
    std::string name;
    void Update(IInterface* subject) override
    {
        // Only a subject's notification counts as a project change.
        g_calls.push_back(name + (dynamic_cast<ISubject*>(subject) ? ":subject" : ":other"));
    }
};

struct plain_object : IInterface {};
} // namespace

TEST(Observer, NotifiesInAttachOrderWithTheOwner)
{
    g_calls.clear();
    owner_subject dm;
    named_observer a("a"), b("b");
    dm.Notify();
    EXPECT_TRUE(g_calls.empty()) << "no observer: nothing happens";
    dm.Attach(&b);
    dm.Attach(&a);
    // A repeated attach is kept as its own entry, so b is called both before and after a.
    dm.Attach(&b);
    dm.Notify();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:subject", "a:subject", "b:subject"}));
}

TEST(Observer, DetachRemovesTheFirstEntryAndReleasesAnEmptyList)
{
    g_calls.clear();
    owner_subject dm;
    named_observer a("a"), b("b");
    dm.Attach(&a);
    dm.Attach(&b);
    dm.Attach(&a);
    // Removes only the earlier entry for a: a, b, a becomes b, a.
    dm.Detach(&a);
    dm.Notify();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:subject", "a:subject"}));
    dm.Detach(&b);
    dm.Detach(&a);
    // Removing the last entry must also drop the list; the next Attach creates it again.
    EXPECT_FALSE(dm.subject.HasObserverList());
    dm.Attach(&a);
    EXPECT_TRUE(dm.subject.HasObserverList());
}

TEST(Observer, AnOwnerWithoutTheSubjectInterfaceIsNoProjectChange)
{
    g_calls.clear();
    plain_object other;
    TSubject subject(&other);
    named_observer a("a");
    subject.Attach(&a);
    subject.Notify();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:other"}));
}
