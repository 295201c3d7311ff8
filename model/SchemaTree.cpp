#include "model/SchemaTree.h"

#include "model/SchemaLoader.h"

void TSchemaTree::Load(int DvcType)
{
    if (DvcType == Type)
        return;
    Type = DvcType;
    Index.Clear();
    Root.Clear();
    LoadDeviceSchema(Root, DvcType, &Index);
}
