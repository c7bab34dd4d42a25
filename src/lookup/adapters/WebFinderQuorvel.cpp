#include "WebFinderQuorvel.h"

WebFinderQuorvel::WebFinderQuorvel(QObject* parent)
    : HTTPSocketQOZ(parent)
{
}

void WebFinderQuorvel::BeginNextSearch()
{
    CompletedSearch = true;
}
