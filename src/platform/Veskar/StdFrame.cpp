#include "Veskar/StdFrame.h"

TStdFrame::TStdFrame(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {}

void TStdFrame::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TStdFrame::NotifyEvent(IClientObject*, uint32_t, const Variant&, uint16_t&) {}
