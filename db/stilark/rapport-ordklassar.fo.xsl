<?xml version="1.0" encoding="UTF-8"?>
<!-- The count of lemmas per word class on one A4 page: a heading and a two-column table.
     Only text nodes of the input reach the output. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="no"/>

  <xsl:template match="/">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="side" page-height="297mm" page-width="210mm"
                               margin-top="20mm" margin-bottom="20mm" margin-left="25mm" margin-right="25mm">
          <fo:region-body/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="side">
        <fo:flow flow-name="xsl-region-body" font-family="Helvetica" font-size="11pt">
          <fo:block font-size="16pt" font-weight="bold" space-after="8pt">Lemma per ordklasse</fo:block>
          <fo:table table-layout="fixed" width="100mm">
            <fo:table-column column-width="70mm"/>
            <fo:table-column column-width="30mm"/>
            <fo:table-body>
              <fo:table-row>
                <fo:table-cell><fo:block font-weight="bold">Ordklasse</fo:block></fo:table-cell>
                <fo:table-cell><fo:block font-weight="bold" text-align="end">Lemma</fo:block></fo:table-cell>
              </fo:table-row>
              <xsl:apply-templates select="/ordklassar/ordklasse"/>
            </fo:table-body>
          </fo:table>
        </fo:flow>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="ordklasse">
    <fo:table-row>
      <fo:table-cell><fo:block><xsl:value-of select="namn"/></fo:block></fo:table-cell>
      <fo:table-cell><fo:block text-align="end"><xsl:value-of select="tal"/></fo:block></fo:table-cell>
    </fo:table-row>
  </xsl:template>
</xsl:stylesheet>
