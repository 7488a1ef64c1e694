"""What the look-setter check finds in small made-up control sources."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import check_look_setters  # noqa: E402

BASE = """
class CDuiObject { public: virtual ~CDuiObject(); };
class CControlBase : public CDuiObject {
public:
    int UpdateControl(int update = 0, int force = 0);
    virtual void DrawControl(CDC& dc, CRect rc) {}
};
"""

# Each case: a header and a source of one control, CLabel, and the functions
# the check must name.
CASES = [
    ("a setter that stores what the drawing reads",
     "class CLabel : public CControlBase { public: void SetColour(int c); void DrawControl(CDC&, CRect) override;"
     " private: int m_colour = 0; };",
     "void CLabel::SetColour(int c) { m_colour = c; }\nvoid CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     {"CLabel::SetColour"}),
    ("the same setter asking the repaint",
     "class CLabel : public CControlBase { public: void SetColour(int c); void DrawControl(CDC&, CRect) override;"
     " private: int m_colour = 0; };",
     "void CLabel::SetColour(int c) { m_colour = c; UpdateControl(TRUE); }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     set()),
    ("a setter whose helper asks the repaint",
     "class CLabel : public CControlBase { public: void SetColour(int c); void DrawControl(CDC&, CRect) override;"
     " private: void Show(); int m_colour = 0; };",
     "void CLabel::SetColour(int c) { m_colour = c; Show(); }\nvoid CLabel::Show() { UpdateControl(TRUE); }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     set()),
    ("a setter writing through a helper's reference parameter",
     "class CLabel : public CControlBase { public: void SetColour(const CString& v);"
     " void DrawControl(CDC&, CRect) override; private: void Parse(int& out, const CString& v); int m_colour = 0; };",
     "void CLabel::SetColour(const CString& v) { Parse(m_colour, v); }\n"
     "void CLabel::Parse(int& out, const CString& v) { out = v.GetLength(); }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { Paint(dc); }\nvoid CLabel::Paint(CDC& dc) { dc.Fill(m_colour); }",
     {"CLabel::SetColour"}),
    ("a mutating call on a member a paint helper reads",
     "class CLabel : public CControlBase { public: void AddLine(const CString& t); void DrawControl(CDC&, CRect) override;"
     " private: void DrawLines(CDC& dc); std::vector<CString> m_lines; };",
     "void CLabel::AddLine(const CString& t) { m_lines.push_back(t); }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { DrawLines(dc); }\n"
     "void CLabel::DrawLines(CDC& dc) { for (auto& l : m_lines) dc.Text(l); }",
     {"CLabel::AddLine"}),
    ("a member the drawing keeps for itself",
     "class CLabel : public CControlBase { public: int GetHeight(); void DrawControl(CDC&, CRect) override;"
     " private: int m_height = -1; };",
     "int CLabel::GetHeight() { if (m_height < 0) m_height = 12; return m_height; }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { m_height = 12; dc.Fill(m_height); }",
     set()),
    ("a private setter",
     "class CLabel : public CControlBase { public: void DrawControl(CDC&, CRect) override;"
     " private: void SetColour(int c) { m_colour = c; } int m_colour = 0; };",
     "void CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     set()),
    ("a setter of a member the drawing never reads",
     "class CLabel : public CControlBase { public: void SetAction(int a) { m_action = a; }"
     " void DrawControl(CDC&, CRect) override; private: int m_action = 0; int m_colour = 0; };",
     "void CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     set()),
    ("a helper object that marks the control it serves",
     "class CState { public: explicit CState(CControlBase& c) : m_control(c) {} void Check(bool on);"
     " bool m_on = false; private: CControlBase& m_control; };\n"
     "class CLabel : public CControlBase { public: void SetCheck(bool on); void DrawControl(CDC&, CRect) override;"
     " private: CState m_state{*this}; };",
     "void CState::Check(bool on) { m_on = on; m_control.UpdateControl(TRUE); }\n"
     "void CLabel::SetCheck(bool on) { m_state.Check(on); }\n"
     "void CLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_state.m_on); }",
     set()),
    ("a setter inherited by a control whose drawing reads it",
     "class CLabel : public CControlBase { public: void SetColour(int c) { m_colour = c; } protected: int m_colour = 0; };\n"
     "class CBoldLabel : public CLabel { public: void DrawControl(CDC&, CRect) override; };",
     "void CBoldLabel::DrawControl(CDC& dc, CRect) { dc.Fill(m_colour); }",
     {"CLabel::SetColour"}),
]


class LookSetterCheckTest(unittest.TestCase):
    def test_cases(self):
        for name, header, source, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                (root / "src/ui").mkdir(parents=True)
                (root / "src/ui/ControlBase.h").write_text(BASE)
                (root / "src/ui/Label.h").write_text(header)
                (root / "src/ui/Label.cpp").write_text(source)
                found = check_look_setters.Checker(check_look_setters.load(root)).findings()
                self.assertEqual(set(found), expected)


if __name__ == "__main__":
    unittest.main()
