#pragma once

/// Registers the records and enumerations that cross threads in queued connections.
/// Called first by the program entry, before any connection is made.
void RegisterMetaTypes();
