#include "Obj.DocClient.h"

#include "Obj.DocTree.h"

TDocClient::~TDocClient()
{
    // A derived observer has undone its own part already; only the registration is left.
    TDocClient::Detach();
}

void TDocClient::AttachTo(TDocTree& ADocTree)
{
    Detach();
    DocTree = &ADocTree;
    ADocTree.DocClients() << this;
}

void TDocClient::Detach()
{
    if (DocTree) DocTree->DetachClient(this);
    DocTree = nullptr;
}
