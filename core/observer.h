#pragma once
// The observer mechanism by which the project data module announces that
// the project's data has been re-opened. Observers and subjects meet only
// through these interfaces.
#include <memory>
#include <vector>

// The common base of the interfaces: an observer receives the subject's
// owner as this type and asks it for the interface it understands.
class IInterface {
public:
    virtual ~IInterface() = default;
};

class IObserver;

class ISubject : public virtual IInterface {
public:
    virtual void Attach(IObserver* observer) = 0;
    virtual void Detach(IObserver* observer) = 0;
    virtual void Notify() = 0;
};

class IObserver : public virtual IInterface {
public:
    virtual void Update(IInterface* subject) = 0;
};

// Holds the attached observers in attach order (an observer attached twice
// is held twice) and calls each one's Update with the owner. Observers are
// not owned; one that goes away detaches itself first.
class TSubject : public ISubject {
public:
    explicit TSubject(IInterface* owner) : owner_(owner) {}
    void Attach(IObserver* observer) override;
    void Detach(IObserver* observer) override;
    void Notify() override;
    // Whether the list exists (it is made on the first attach and
    // released when the last observer is detached).
    bool HasObserverList() const { return observers_ != nullptr; }

private:
    IInterface* owner_;
    std::unique_ptr<std::vector<IObserver*>> observers_;
};
