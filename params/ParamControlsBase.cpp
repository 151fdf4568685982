/*
 * Defines the virtual destructor that lets a registry be deleted through its base pointer.
 */
#include "ParamControlsBase.h"

ParamControlsBase::~ParamControlsBase() = default;
