/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "QNPluginExtAPI.h"

QNPluginExtAPI::~QNPluginExtAPI() = default;
