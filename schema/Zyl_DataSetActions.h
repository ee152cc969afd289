#pragma once
// The inner dataset commands of the shared actions: they act on the dataset behind a
// grid's data source.

#include "platform/TargetAction.h"

// Deletes the current row of a grid's dataset. It is enabled when the dataset is open,
// has a row and may be changed.
class TZylDataSetDelete final : public platform::TargetAction {
    Q_OBJECT
public:
    explicit TZylDataSetDelete(QObject* parent);

    bool HandlesTarget(QObject* target) override;
    void UpdateTarget(QObject* target) override;
    void ExecuteTarget(QObject* target) override;
};
