<?xml version="1.0" encoding="UTF-8"?>
<!-- Articles as an A4 page flow: one block per article with the headword in bold, its
     homograph number and word class, then the numbered senses with their definitions
     and examples. Only text nodes of the input reach the output, never as attributes. -->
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
          <fo:block/>
          <xsl:apply-templates select="//artikkel"/>
        </fo:flow>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="artikkel">
    <fo:block space-after="8pt">
      <xsl:apply-templates select="oppslag/lemma[1]"/>
      <xsl:apply-templates select=".//definisjonsdel"/>
    </fo:block>
  </xsl:template>

  <xsl:template match="lemma">
    <fo:block keep-with-next="always">
      <fo:inline font-weight="bold"><xsl:value-of select="ord"/></fo:inline>
      <xsl:if test="homografnr != '' and homografnr != '0'">
        <fo:inline baseline-shift="super" font-size="7pt"><xsl:value-of select="homografnr"/></fo:inline>
      </xsl:if>
      <xsl:if test="grammatikk/ordklasse != ''">
        <xsl:text> </xsl:text>
        <fo:inline font-style="italic"><xsl:value-of select="grammatikk/ordklasse"/></fo:inline>
      </xsl:if>
    </fo:block>
  </xsl:template>

  <xsl:template match="definisjonsdel">
    <fo:block start-indent="5mm">
      <fo:inline font-weight="bold"><xsl:value-of select="@fullt_defnr"/><xsl:text> </xsl:text></fo:inline>
      <xsl:value-of select="tyding/tydingstekst"/>
      <xsl:for-each select="doeme[tydingstekst != '']">
        <!-- A colon leads to the example, but a text ending with a full stop has its mark. -->
        <xsl:variable name="before">
          <xsl:choose>
            <xsl:when test="position() = 1"><xsl:value-of select="normalize-space(../tyding/tydingstekst)"/></xsl:when>
            <xsl:otherwise>
              <xsl:value-of select="normalize-space(preceding-sibling::doeme[tydingstekst != ''][1]/tydingstekst)"/>
            </xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:choose>
          <xsl:when test="substring($before, string-length($before)) = '.'"><xsl:text> </xsl:text></xsl:when>
          <xsl:otherwise><xsl:text>: </xsl:text></xsl:otherwise>
        </xsl:choose>
        <fo:inline font-style="italic"><xsl:value-of select="tydingstekst"/></fo:inline>
      </xsl:for-each>
    </fo:block>
  </xsl:template>
</xsl:stylesheet>
