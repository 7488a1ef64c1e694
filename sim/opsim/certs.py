"""Per-run test certificates.

One test CA signs a server certificate for 127.0.0.1 and localhost and a
"wrong host" certificate for a name the clients never ask for. A second,
unrelated CA signs an "untrusted" certificate with the right names, so that a
client can be shown to check the chain and the host separately. The test CA
also signs a "revoked" certificate with the right names and a CRL (crl.pem)
that lists it as revoked, so that a client that reads the CRL refuses it,
and two OCSP responses for the server certificate (good and revoked) that
the stapling listeners (ocsp_stapling.py) staple.
"""

import datetime
import ipaddress
import os
import ssl
from dataclasses import dataclass

from cryptography import x509
from cryptography.x509 import ocsp
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

WRONG_HOST_NAME = "wrong-host.invalid"


@dataclass
class TestPki:
    directory: str
    ca_file: str
    server_cert: str
    server_key: str
    wrong_host_cert: str
    wrong_host_key: str
    untrusted_cert: str
    untrusted_key: str
    revoked_cert: str
    revoked_key: str
    crl_file: str
    ocsp_good: str
    ocsp_revoked: str


def _name(common_name):
    return x509.Name([
        x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Lumora operator simulator"),
        x509.NameAttribute(NameOID.COMMON_NAME, common_name),
    ])


def _validity(builder):
    now = datetime.datetime.now(datetime.timezone.utc)
    return builder.not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(
        now + datetime.timedelta(days=30))


def _make_ca(common_name):
    key = ec.generate_private_key(ec.SECP256R1())
    builder = _validity(x509.CertificateBuilder()
                        .subject_name(_name(common_name))
                        .issuer_name(_name(common_name))
                        .public_key(key.public_key())
                        .serial_number(x509.random_serial_number()))
    builder = (builder
               .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
               .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False,
                                            key_encipherment=False, data_encipherment=False,
                                            key_agreement=False, key_cert_sign=True,
                                            crl_sign=True, encipher_only=False,
                                            decipher_only=False), critical=True)
               .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()),
                              critical=False))
    return key, builder.sign(key, hashes.SHA256())


def _make_leaf(ca_key, ca_cert, common_name, dns_names, ip_addresses):
    key = ec.generate_private_key(ec.SECP256R1())
    alt_names = [x509.DNSName(name) for name in dns_names]
    alt_names += [x509.IPAddress(ipaddress.ip_address(ip)) for ip in ip_addresses]
    builder = _validity(x509.CertificateBuilder()
                        .subject_name(_name(common_name))
                        .issuer_name(ca_cert.subject)
                        .public_key(key.public_key())
                        .serial_number(x509.random_serial_number()))
    builder = (builder
               .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
               .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False,
                                            key_encipherment=False, data_encipherment=False,
                                            key_agreement=True, key_cert_sign=False,
                                            crl_sign=False, encipher_only=False,
                                            decipher_only=False), critical=True)
               .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
                              critical=False)
               .add_extension(x509.SubjectAlternativeName(alt_names), critical=False)
               .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                   ca_key.public_key()), critical=False))
    return key, builder.sign(ca_key, hashes.SHA256())


def _make_crl(ca_key, ca_cert, revoked):
    """The CA's CRL listing the given certificates as revoked."""
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateRevocationListBuilder()
               .issuer_name(ca_cert.subject)
               .last_update(now - datetime.timedelta(hours=1))
               .next_update(now + datetime.timedelta(days=30))
               .add_extension(x509.CRLNumber(1), critical=False)
               .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(
                   ca_key.public_key()), critical=False))
    for cert in revoked:
        builder = builder.add_revoked_certificate(
            x509.RevokedCertificateBuilder()
            .serial_number(cert.serial_number)
            .revocation_date(now - datetime.timedelta(minutes=30))
            .build())
    return builder.sign(ca_key, hashes.SHA256())


def _make_ocsp_response(ca_key, ca_cert, cert, revoked):
    """The CA's OCSP response (DER) for the certificate: good or revoked."""
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = ocsp.OCSPResponseBuilder().add_response(
        cert=cert, issuer=ca_cert, algorithm=hashes.SHA1(),
        cert_status=ocsp.OCSPCertStatus.REVOKED if revoked else ocsp.OCSPCertStatus.GOOD,
        this_update=now - datetime.timedelta(hours=1),
        next_update=now + datetime.timedelta(days=1),
        revocation_time=now - datetime.timedelta(minutes=30) if revoked else None,
        revocation_reason=x509.ReasonFlags.key_compromise if revoked else None)
    builder = builder.responder_id(ocsp.OCSPResponderEncoding.HASH, ca_cert)
    return builder.sign(ca_key, hashes.SHA256()).public_bytes(serialization.Encoding.DER)


def _write_cert(path, cert):
    with open(path, "wb") as handle:
        handle.write(cert.public_bytes(serialization.Encoding.PEM))


def _write_key(path, key):
    pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                            serialization.NoEncryption())
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "wb") as handle:
        handle.write(pem)


def make_test_pki(directory: str) -> TestPki:
    """Writes the run's CA and certificates into `directory`."""
    os.makedirs(directory, exist_ok=True)
    paths = TestPki(
        directory=directory,
        ca_file=os.path.join(directory, "ca.pem"),
        server_cert=os.path.join(directory, "server.pem"),
        server_key=os.path.join(directory, "server.key"),
        wrong_host_cert=os.path.join(directory, "wrong_host.pem"),
        wrong_host_key=os.path.join(directory, "wrong_host.key"),
        untrusted_cert=os.path.join(directory, "untrusted.pem"),
        untrusted_key=os.path.join(directory, "untrusted.key"),
        revoked_cert=os.path.join(directory, "revoked.pem"),
        revoked_key=os.path.join(directory, "revoked.key"),
        crl_file=os.path.join(directory, "crl.pem"),
        ocsp_good=os.path.join(directory, "ocsp_good.der"),
        ocsp_revoked=os.path.join(directory, "ocsp_revoked.der"),
    )
    ca_key, ca_cert = _make_ca("Lumora Sim Test CA")
    server_key, server_cert = _make_leaf(ca_key, ca_cert, "localhost", ["localhost"],
                                         ["127.0.0.1"])
    wrong_key, wrong_cert = _make_leaf(ca_key, ca_cert, WRONG_HOST_NAME, [WRONG_HOST_NAME], [])
    other_ca_key, other_ca_cert = _make_ca("Lumora Sim Unknown CA")
    untrusted_key, untrusted_cert = _make_leaf(other_ca_key, other_ca_cert, "localhost",
                                               ["localhost"], ["127.0.0.1"])
    _write_cert(paths.ca_file, ca_cert)
    _write_cert(paths.server_cert, server_cert)
    _write_key(paths.server_key, server_key)
    _write_cert(paths.wrong_host_cert, wrong_cert)
    _write_key(paths.wrong_host_key, wrong_key)
    _write_cert(paths.untrusted_cert, untrusted_cert)
    _write_key(paths.untrusted_key, untrusted_key)
    revoked_key, revoked_cert = _make_leaf(ca_key, ca_cert, "localhost", ["localhost"],
                                           ["127.0.0.1"])
    _write_cert(paths.revoked_cert, revoked_cert)
    _write_key(paths.revoked_key, revoked_key)
    with open(paths.crl_file, "wb") as handle:
        handle.write(_make_crl(ca_key, ca_cert, [revoked_cert])
                     .public_bytes(serialization.Encoding.PEM))
    for path, revoked in ((paths.ocsp_good, False), (paths.ocsp_revoked, True)):
        with open(path, "wb") as handle:
            handle.write(_make_ocsp_response(ca_key, ca_cert, server_cert, revoked))
    return paths


class TlsContexts:
    """Server-side TLS contexts, one per certificate or client-certificate
    policy; a connection picks one when it is accepted."""

    NORMAL = "normal"
    WRONG_HOST = "wrong_host_cert"
    UNTRUSTED = "untrusted_cert"
    REVOKED = "revoked_cert"
    CLIENT_CERT_REQUEST = "client_cert_request"
    CLIENT_CERT_REQUIRE = "client_cert_require"

    def __init__(self, pki: TestPki):
        self.pki = pki
        self._contexts = {
            self.NORMAL: self._make(pki.server_cert, pki.server_key),
            self.WRONG_HOST: self._make(pki.wrong_host_cert, pki.wrong_host_key),
            self.UNTRUSTED: self._make(pki.untrusted_cert, pki.untrusted_key),
            self.REVOKED: self._make(pki.revoked_cert, pki.revoked_key),
            self.CLIENT_CERT_REQUEST: self._make(pki.server_cert, pki.server_key,
                                                 ssl.CERT_OPTIONAL),
            self.CLIENT_CERT_REQUIRE: self._make(pki.server_cert, pki.server_key,
                                                 ssl.CERT_REQUIRED),
        }

    def _make(self, cert, key, client_mode=ssl.CERT_NONE):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(cert, key)
        if client_mode != ssl.CERT_NONE:
            context.verify_mode = client_mode
            context.load_verify_locations(self.pki.ca_file)
        return context

    def get(self, kind: str = NORMAL) -> ssl.SSLContext:
        return self._contexts[kind]
