#pragma once

#include "support/Certificates.h"

#include <gtest/gtest.h>

#include <memory>

namespace TestPeers
{

// The fixture of a suite whose tests talk TLS: one set of certificates for all
// its tests (making them runs openssl several times), made before the first
// test and removed after the last. A suite with set-up of its own calls these
// from its SetUpTestSuite and TearDownTestSuite.
class CertificateSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite() { certificates_ = MakeCertificates(); }
    static void TearDownTestSuite() { certificates_.reset(); }

protected:
    static const Certificates& Certs() { return *certificates_; }

private:
    static inline std::unique_ptr<Certificates> certificates_;
};

} // namespace TestPeers
