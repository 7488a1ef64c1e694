"""The stapling listeners: a good and a revoked OCSP response for the run's
server certificate, stapled when the client asks for the status."""

import socket
import unittest

from cryptography.x509 import ocsp
from OpenSSL import SSL

import support


class OcspStaplingTest(support.SimTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_sim()

    def handshake(self, mode, ask):
        stapled = []
        context = SSL.Context(SSL.TLS_CLIENT_METHOD)
        context.load_verify_locations(self.ready["ca_file"])
        context.set_verify(SSL.VERIFY_PEER, lambda *args: args[-1])
        context.set_ocsp_client_callback(lambda _conn, data, _user: stapled.append(data) or True)
        sock = socket.create_connection(("127.0.0.1", self.ready[mode + "_port"]), timeout=10)
        sock.setblocking(True)
        connection = SSL.Connection(context, sock)
        if ask:
            connection.request_ocsp()
        connection.set_connect_state()
        connection.do_handshake()
        connection.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
        reply = connection.recv(1024)
        connection.close()
        return stapled[0] if stapled else b"", reply

    def test_each_listener_staples_its_status_when_asked(self):
        for mode, status in (("ocsp_good", ocsp.OCSPCertStatus.GOOD),
                             ("ocsp_revoked", ocsp.OCSPCertStatus.REVOKED)):
            with self.subTest(mode):
                data, reply = self.handshake(mode, True)
                self.assertTrue(reply.startswith(b"HTTP/1.1 200 OK"))
                response = ocsp.load_der_ocsp_response(data)
                self.assertEqual(response.response_status, ocsp.OCSPResponseStatus.SUCCESSFUL)
                self.assertEqual(response.certificate_status, status)
                self.wait_event(type="stapled", server=mode)

    def test_nothing_is_stapled_unasked(self):
        data, reply = self.handshake("ocsp_revoked", False)
        self.assertEqual(data, b"")
        self.assertTrue(reply.startswith(b"HTTP/1.1 200 OK"))


if __name__ == "__main__":
    unittest.main()
