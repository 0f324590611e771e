/*
 * Keeps a subject's observer list, which exists only while it has entries, and hands the owner to
 * each observer on notification.
 */
#include "core/observer.h"

#include <algorithm>

void TSubject::Attach(IObserver* observer)
{
    if (!observers_) observers_ = std::make_unique<std::vector<IObserver*>>();
    observers_->push_back(observer);
}

void TSubject::Detach(IObserver* observer)
{
    if (!observers_) return;
    const auto it = std::find(observers_->begin(), observers_->end(), observer);
    // Only the first entry goes, so an observer attached twice stays attached once.
    if (it != observers_->end()) observers_->erase(it);
    if (observers_->empty()) observers_.reset();
}

void TSubject::Notify()
{
    if (!observers_) return;
    // A copy, so that an observer may detach itself while being notified.
    const std::vector<IObserver*> current = *observers_;
    for (IObserver* observer : current) observer->Update(owner_);
}
